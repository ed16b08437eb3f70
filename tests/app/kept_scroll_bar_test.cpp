// The log box's scroll bar keeps its picture: it looks exactly like a plain
// scroll bar in the same state, and paints through the style only when its
// picture would change.
#include "ui/kept_scroll_bar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProxyStyle>

namespace omb {
namespace {

class CountingStyle : public QProxyStyle {
 public:
  mutable int bars = 0;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control == CC_ScrollBar) ++bars;
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
};

QImage picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(KeptScrollBar, LooksLikeAPlainBarAndPaintsOnlyWhenItsPictureChanges) {
  CountingStyle style;  // outlives the bars
  KeptScrollBar kept(Qt::Vertical);
  QScrollBar plain(Qt::Vertical);
  for (QScrollBar* bar : {static_cast<QScrollBar*>(&kept), &plain}) {
    bar->setStyle(&style);
    bar->resize(16, 160);
  }
  struct Case {
    int maximum, value;
    bool enabled;
    bool paints;
    const char* what;
  };
  const Case cases[] = {
      {5000, 5000, true, true, "a long log at its end: the first picture"},
      {5002, 5002, true, false, "two lines more: the handle stays where it was"},
      {5004, 5004, true, false, "and two more"},
      {20, 20, true, true, "a short log: the handle grows"},
      {20, 10, true, true, "scrolled back: the handle moves"},
      {20, 10, false, true, "disabled"},
      {0, 0, true, true, "nothing to scroll"},
  };
  for (const Case& c : cases) {
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&kept), &plain}) {
      bar->setRange(0, c.maximum);
      bar->setValue(c.value);
      bar->setEnabled(c.enabled);
    }
    style.bars = 0;
    const QImage shown = picture(kept);
    EXPECT_EQ(style.bars, c.paints ? 1 : 0) << c.what;
    EXPECT_EQ(shown, picture(plain)) << c.what;
  }
}

}  // namespace
}  // namespace omb
