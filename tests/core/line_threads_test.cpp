// The two threads' rules without Qt: a plain thread plays the line's, the
// test's own thread the window's.
#include "core/line_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace omb {
namespace {

// A line thread with a queue of its own; wakeWindow only counts, the test
// drains the window's queue when it chooses.
class FakeLine final : public hop::Bridge {
 public:
  FakeLine() {
    StateLock::switchOn(true);
    thread_ = std::thread([this] {
      hop::markLineThread(true);
      for (;;) {
        std::function<void()> fn;
        {
          std::unique_lock<std::mutex> l(m_);
          cv_.wait(l, [&] { return stop_ || !tasks_.empty(); });
          if (tasks_.empty()) return;
          fn = std::move(tasks_.front());
          tasks_.pop_front();
        }
        const StateHold hold;  // as the application holds it around an event
        fn();
      }
    });
    hop::setBridge(this);
  }
  ~FakeLine() override {
    hop::setBridge(nullptr);
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
    hop::dropWindow();
    StateLock::switchOn(false);
  }
  void wakeWindow() override { ++wakes; }
  void postToLine(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> l(m_);
      tasks_.push_back(std::move(fn));
    }
    cv_.notify_all();
  }
  std::atomic<int> wakes{0};

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  std::thread thread_;
};

TEST(StateLock, CountsItsHoldsPerThreadAndCostsNothingWhileOff) {
  EXPECT_TRUE(StateLock::held());  // off: every thread may go on
  EXPECT_EQ(StateLock::releaseAll(), 0);
  StateLock::switchOn(true);
  EXPECT_FALSE(StateLock::held());
  StateLock::lock();
  StateLock::lock();
  EXPECT_TRUE(StateLock::held());
  std::atomic<bool> otherGotIt{false};
  {
    const int holds = StateLock::releaseAll();
    EXPECT_EQ(holds, 2);
    EXPECT_FALSE(StateLock::held());
    std::thread other([&] {
      const StateHold hold;
      otherGotIt = true;
    });
    other.join();
    StateLock::restore(holds);
  }
  EXPECT_TRUE(otherGotIt);
  StateLock::unlock();
  EXPECT_TRUE(StateLock::held());  // one hold left of two
  StateLock::unlock();
  EXPECT_FALSE(StateLock::held());
  StateLock::switchOn(false);
}

TEST(LineThreads, WhatTheLineTellsReachesTheWindowInOrderAndNothingRunsThereEarly) {
  FakeLine line;
  std::vector<std::string> told;
  std::thread::id ranOn;
  hop::runOnLine([&] {
    EXPECT_TRUE(hop::onLineThread());
    hop::toWindow([&] { told.push_back("first"); });
    hop::toWindow([&] {
      told.push_back("second");
      ranOn = std::this_thread::get_id();
    });
  });
  // runOnLine ran what was queued for the window while it waited, or it
  // waits now; nothing ran on the line thread itself.
  hop::drainWindow();
  EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_GE(line.wakes.load(), 1);
  // On the window's own thread the same call runs at once.
  bool atOnce = false;
  hop::toWindow([&] { atOnce = true; });
  EXPECT_TRUE(atOnce);
}

TEST(LineThreads, AWindowWaitingForTheLineAnswersTheLinesQuestionAndHearsItsFailure) {
  FakeLine line;
  // The line asks the window a question while the window waits for it:
  // neither waits for ever.
  std::string answer;
  StateLock::lock();  // the window is inside an event
  hop::runOnLine([&] {
    std::string got;
    hop::runOnWindow([&] { got = "yes"; });
    answer = got;
  });
  EXPECT_EQ(answer, "yes");
  EXPECT_TRUE(StateLock::held());  // the window holds the lock again
  // A failure on the line (a port that does not open) is raised where the
  // window asked.
  EXPECT_THROW(hop::runOnLine([] { throw std::runtime_error("busy"); }), std::runtime_error);
  StateLock::unlock();
}

TEST(LineThreads, TheLineWaitsForTheWindowOnlyWhileTheWindowHoldsTheLock) {
  FakeLine line;
  StateLock::resetLongestLineWait();
  std::atomic<bool> answered{false};
  StateLock::lock();
  line.postToLine([&] { answered = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(answered);  // held by the window: the line waits
  {
    const StateReleased drawing;  // work of the window's own, e.g. painting
    for (int i = 0; i < 200 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(answered);
  }
  StateLock::unlock();
  EXPECT_GE(StateLock::longestLineWaitUs(), 20000);
}

// A grid paints cell after cell, taking the lock for each one.  A waiting
// line must get it next, not after the window has taken it back again and
// again before the line's thread woke.
TEST(LineThreads, AWaitingLineGetsTheLockBeforeTheWindowTakesItAgain) {
  FakeLine line;
  std::atomic<bool> painting{true};
  std::atomic<int> windowHolds{0};
  std::thread window([&] {  // this thread plays the window's part here
    while (painting) {
      const StateHold cell;
      ++windowHolds;
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
  });
  std::vector<int> passedBy;  // window holds while the line waited, per wait
  for (int i = 0; i < 100; ++i) {
    std::atomic<int> before{-1}, after{-1};
    std::atomic<bool> done{false};
    // Outside the line's own hold around its events, as a reply's timer
    // finds it.
    hop::runOnLine([&] {
      const int holds = StateLock::releaseAll();
      while (windowHolds.load() < 2) {  // the window is busy painting
      }
      before = windowHolds.load();
      StateLock::restore(holds);
      after = windowHolds.load();
      done = true;
    });
    ASSERT_TRUE(done);
    passedBy.push_back(after - before);
    windowHolds = 0;
  }
  painting = false;
  window.join();
  // The hold under way when the line came, and one that began as it came.
  EXPECT_LE(*std::max_element(passedBy.begin(), passedBy.end()), 2);
}

}  // namespace
}  // namespace omb
