// The thread the line is answered on in the window program: an event loop
// of its own for the port's notifiers and the engine's timers, and the
// bridge that carries work to and from the window thread (see
// core/line_threads.h).  The application must take the state lock around
// the events it dispatches (app/application.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>

#include "core/line_threads.h"

namespace omb {

class LineThread final : public hop::Bridge {
 public:
  // How the thread asked the system to run it ahead of the window thread
  // (see line_thread.cpp): what it got, once it has started.
  enum class Precedence { None, ShortSlice, RealTime };

  // Starts the thread and carries work over from now on.
  LineThread();
  // Stops carrying work, ends the thread and waits for it; what the line
  // queued for the window and did not run yet is dropped with it.
  ~LineThread() override;
  LineThread(const LineThread&) = delete;
  LineThread& operator=(const LineThread&) = delete;

  QThread* thread() { return &thread_; }

  Precedence precedence() const { return precedence_.load(); }

  void wakeWindow() override;
  void postToLine(std::function<void()> fn) override;

 private:
  QThread thread_;
  QPointer<QObject> context_;  // lives on the line thread
  std::atomic<Precedence> precedence_{Precedence::None};
};

}  // namespace omb
