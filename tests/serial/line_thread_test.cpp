// The line's own thread asks the system to run it ahead of the window
// thread, and says what it got: what it says must be what the thread runs
// with.
#include "serial/line_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/line_threads.h"
#include "qt_loop.h"

namespace omb {
namespace {

struct Scheduling {
  int policy = -1;
  std::uint64_t sliceNs = 0;  // 0: the kernel's own, or not told
};

Scheduling schedulingOfThisThread() {
  Scheduling s;
  s.policy = sched_getscheduler(0);
#ifdef SYS_sched_getattr
  struct {
    std::uint32_t size, policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime, deadline, period;
  } attr{};
  if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0) s.sliceNs = attr.runtime;
#endif
  return s;
}

bool mayRunInRealTime() {
  bool may = false;
  std::thread probe([&] {
    sched_param p{};
    p.sched_priority = sched_get_priority_min(SCHED_FIFO);
    may = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
  });
  probe.join();
  return may;
}

TEST(LineThread, RunsAheadOfTheWindowAsFarAsTheSystemAllowsAndSaysHow) {
  test::app();
  const Scheduling window = schedulingOfThisThread();
  std::atomic<bool> done{false};
  Scheduling line;
  LineThread::Precedence said = LineThread::Precedence::None;
  {
    LineThread thread;
    hop::runOnLine([&] {
      line = schedulingOfThisThread();
      done = true;
    });
    said = thread.precedence();
  }
  ASSERT_TRUE(done);
  switch (said) {
    case LineThread::Precedence::RealTime:
      EXPECT_EQ(line.policy, SCHED_FIFO);
      break;
    case LineThread::Precedence::ShortSlice:
      EXPECT_EQ(line.policy, SCHED_OTHER);
      EXPECT_EQ(line.sliceNs, 100'000u);
      break;
    case LineThread::Precedence::None:
      EXPECT_EQ(line.policy, SCHED_OTHER);
      break;
  }
  // Where a thread may be raised to real time, the line is; the window
  // thread stays as it was.
  EXPECT_EQ(said == LineThread::Precedence::RealTime, mayRunInRealTime());
  EXPECT_EQ(schedulingOfThisThread().policy, window.policy);
}

}  // namespace
}  // namespace omb
