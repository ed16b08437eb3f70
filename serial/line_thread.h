// The thread the line is answered on in the window program: an event loop
// of its own for the port's notifiers and the engine's timers, and the
// bridge that carries work to and from the window thread (see
// core/line_threads.h).  The application must take the state lock around
// the events it dispatches (app/application.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include "core/line_threads.h"

namespace omb {

class LineThread final : public hop::Bridge {
 public:
  // Starts the thread and carries work over from now on.
  LineThread();
  // Stops carrying work, ends the thread and waits for it; what the line
  // queued for the window and did not run yet is dropped with it.
  ~LineThread() override;
  LineThread(const LineThread&) = delete;
  LineThread& operator=(const LineThread&) = delete;

  QThread* thread() { return &thread_; }

  void wakeWindow() override;
  void postToLine(std::function<void()> fn) override;

 private:
  QThread thread_;
  QPointer<QObject> context_;  // lives on the line thread
};

}  // namespace omb
