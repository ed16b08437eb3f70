// A scroll bar that shows its last picture again while nothing it shows
// has changed.
//
// A scroll bar repaints whenever its range changes.  The log box's range
// grows with every line the traffic brings, yet once the log is long its
// handle no longer moves by a pixel, and Fusion paints a tall bar with fills
// that Qt 6.4 hands to its thread pool: a fifth of the window's work under
// steady traffic.  This bar paints through the style only when its picture
// would differ (size, handle place, ends reached, state, palette, style) and
// otherwise copies the picture it kept.  Under the mouse or while dragged
// it paints as usual, hover and press included.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <tuple>

namespace omb {

class KeptScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (underMouse() || isSliderDown()) {
      kept_ = {};
      QScrollBar::paintEvent(e);
      return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const Look look{opt.rect,
                    static_cast<int>(opt.state),
                    style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                    opt.sliderValue == opt.minimum,
                    opt.sliderValue == opt.maximum,
                    opt.palette.cacheKey(),
                    style(),
                    devicePixelRatio()};
    if (!(look == kept_) || picture_.isNull()) {
      picture_ = QPixmap(size() * devicePixelRatio());
      picture_.setDevicePixelRatio(devicePixelRatio());
      picture_.fill(palette().color(QPalette::Window));
      QPainter p(&picture_);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
      kept_ = look;
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  struct Look {
    QRect rect;
    int state = 0;
    QRect slider;
    bool atMinimum = false, atMaximum = false;
    qint64 palette = 0;
    const QStyle* style = nullptr;
    qreal ratio = 0;
    bool operator==(const Look& o) const {
      return std::tie(rect, state, slider, atMinimum, atMaximum, palette, style, ratio) ==
             std::tie(o.rect, o.state, o.slider, o.atMinimum, o.atMaximum, o.palette, o.style, o.ratio);
    }
  };
  Look kept_;
  QPixmap picture_;
};

}  // namespace omb
