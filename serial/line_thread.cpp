#include "serial/line_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>

namespace omb {

namespace {

// The line's thread works well under a millisecond per frame and sleeps
// until the next byte or timer.  When it wakes while the window thread is
// busy (building a window of 32767 rows takes a core for milliseconds),
// the scheduler may queue it behind that work on the same core while the
// other core idles: replies came up to 3 ms late.  So the thread asks to
// run first: at the lowest real-time priority where the system allows it
// (root, or a real-time limit granted to the user), else with a short time
// slice, which lets a waking thread preempt on kernels that honour it
// (Linux 6.12 and later).  Neither can starve the rest: the thread sleeps
// between frames, and the kernel throttles real-time threads.
LineThread::Precedence askToRunFirst() {
  sched_param realTime{};
  realTime.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0) return LineThread::Precedence::RealTime;
#if defined(SYS_sched_setattr) && defined(SYS_sched_getattr)
  // struct sched_attr, which the C library does not declare.
  struct Attr {
    std::uint32_t size, policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime, deadline, period;
  };
  constexpr std::uint64_t kSliceNs = 100'000;  // the shortest the kernel takes
  Attr attr{};
  attr.size = sizeof attr;
  attr.policy = SCHED_OTHER;
  attr.runtime = kSliceNs;
  // Older kernels take the call and ignore the slice: only a slice that
  // reads back as asked counts.
  Attr now{};
  if (::syscall(SYS_sched_setattr, 0, &attr, 0) == 0 && ::syscall(SYS_sched_getattr, 0, &now, sizeof now, 0) == 0 &&
      now.runtime == kSliceNs)
    return LineThread::Precedence::ShortSlice;
#endif
  return LineThread::Precedence::None;
}

}  // namespace

LineThread::LineThread() {
  thread_.setObjectName("line");
  context_ = new QObject;
  context_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::started, [this] {
    hop::markLineThread(true);
    precedence_ = askToRunFirst();
  });
  QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_.start(QThread::TimeCriticalPriority);
  hop::setBridge(this);
}

LineThread::~LineThread() {
  hop::setBridge(nullptr);
  {
    StateReleased released;  // the line's last events may want the lock
    thread_.quit();
    thread_.wait();
  }
  // The context was deleted with the thread's last events, or is deleted
  // here when the thread never got that far.
  delete context_.data();
  hop::dropWindow();
}

void LineThread::wakeWindow() {
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
    try {
      hop::drainWindow();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ombrisal: %s\n", e.what());
    }
  }, Qt::QueuedConnection);
}

void LineThread::postToLine(std::function<void()> fn) {
  QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
}

}  // namespace omb
