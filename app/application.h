// The program's QApplication: it takes the state lock (core/line_threads.h)
// around every event it dispatches on the window thread and on the line
// thread (not on Qt's own threads), so the program's code always runs under
// it.  The window thread lets it go for the events that only draw and lay
// out (a grid's paint takes it per cell it reads) and while an event loop
// waits, a dialog's among them.  Until the line runs on its own thread the
// lock is off and this is a plain QApplication.
#pragma once

#include <QApplication>

namespace omb {

class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // Events of the window thread handled without the state lock.
  static bool drawsOnly(int eventType);
};

}  // namespace omb
