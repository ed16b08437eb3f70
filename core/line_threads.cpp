#include "core/line_threads.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace omb {

namespace {
std::mutex stateMutex;
std::atomic<bool> stateOn{false};
thread_local int holds = 0;
std::atomic<std::int64_t> longestLineWait{0};

// Set while the line thread waits for the lock.  A mutex lets whoever asks
// first after an unlock have it, and the thread that just let go asks
// sooner than a waiter wakes: a window painting cell after cell (one hold
// each) kept a waiting line out for a hundred holds and milliseconds.  So
// the window thread steps back while the line waits, and the line waits
// for one hold at most.
std::atomic<bool> lineWaiting{false};

void takeMutex() {
  if (!hop::onLineThread()) {
    lineWaiting.wait(true);
    stateMutex.lock();
    return;
  }
  if (stateMutex.try_lock()) return;
  // The line waits for the window: how long is the measure of whether
  // the window ever delays a reply.
  const auto from = std::chrono::steady_clock::now();
  lineWaiting.store(true);
  stateMutex.lock();
  lineWaiting.store(false);
  lineWaiting.notify_all();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from).count();
  std::int64_t before = longestLineWait.load();
  while (us > before && !longestLineWait.compare_exchange_weak(before, us)) {
  }
}
}  // namespace

std::int64_t StateLock::longestLineWaitUs() { return longestLineWait.load(); }
void StateLock::resetLongestLineWait() { longestLineWait.store(0); }

void StateLock::switchOn(bool on) { stateOn.store(on); }
bool StateLock::isOn() { return stateOn.load(std::memory_order_relaxed); }

void StateLock::lock() {
  if (!isOn()) return;
  if (holds++ == 0) takeMutex();
}

void StateLock::unlock() {
  if (!isOn() || holds == 0) return;
  if (--holds == 0) stateMutex.unlock();
}

int StateLock::releaseAll() {
  if (!isOn() || holds == 0) return 0;
  const int n = holds;
  holds = 0;
  stateMutex.unlock();
  return n;
}

void StateLock::restore(int n) {
  if (n <= 0 || !isOn()) return;
  if (holds == 0) takeMutex();
  holds += n;
}

bool StateLock::held() { return !isOn() || holds > 0; }

namespace hop {

namespace {
std::mutex queueMutex;
std::condition_variable queueMoved;
std::deque<std::function<void()>> windowQueue;
std::atomic<Bridge*> bridge{nullptr};
thread_local bool lineThread = false;

// Queues `fn` for the window thread and wakes it when the queue was empty
// (a drain under way takes what comes meanwhile).
void queueForWindow(std::function<void()> fn) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> l(queueMutex);
    wake = windowQueue.empty();
    windowQueue.push_back(std::move(fn));
  }
  queueMoved.notify_all();
  if (Bridge* b = bridge.load(); wake && b) b->wakeWindow();
}

std::function<void()> nextForWindow() {
  std::lock_guard<std::mutex> l(queueMutex);
  if (windowQueue.empty()) return nullptr;
  std::function<void()> fn = std::move(windowQueue.front());
  windowQueue.pop_front();
  return fn;
}

// A piece of work run on the other thread for a caller that waits: it
// tells the waiter (under the queue's mutex) when it has run, and what it
// threw.
struct Done {
  bool done = false;
  std::exception_ptr error;
};
std::function<void()> doneWhenRun(const std::function<void()>& fn, std::shared_ptr<Done> state) {
  return [&fn, state = std::move(state)] {
    try {
      fn();
    } catch (...) {
      state->error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> l(queueMutex);
      state->done = true;
    }
    queueMoved.notify_all();
  };
}
}  // namespace

void setBridge(Bridge* b) { bridge.store(b); }
bool onLineThread() { return lineThread; }
void markLineThread(bool on) { lineThread = on; }

void toWindow(std::function<void()> fn) {
  if (!lineThread || !bridge.load()) {
    fn();
    return;
  }
  queueForWindow(std::move(fn));
}

void runOnWindow(const std::function<void()>& fn) {
  if (!lineThread || !bridge.load()) {
    fn();
    return;
  }
  auto state = std::make_shared<Done>();
  queueForWindow(doneWhenRun(fn, state));
  {
    StateReleased released;
    std::unique_lock<std::mutex> l(queueMutex);
    queueMoved.wait(l, [&] { return state->done; });
  }
  if (state->error) std::rethrow_exception(state->error);
}

void runOnLine(const std::function<void()>& fn) {
  Bridge* b = bridge.load();
  if (!b || lineThread) {
    fn();
    return;
  }
  auto state = std::make_shared<Done>();
  b->postToLine(doneWhenRun(fn, state));
  StateReleased released;
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> l(queueMutex);
      queueMoved.wait(l, [&] { return state->done || !windowQueue.empty(); });
      if (state->done) break;
      task = std::move(windowQueue.front());
      windowQueue.pop_front();
    }
    // The line may be waiting for this one (a question): it runs here, as
    // the window thread would run it, with the state lock.
    StateHold hold;
    task();
  }
  if (state->error) std::rethrow_exception(state->error);
}

void drainWindow() {
  while (std::function<void()> fn = nextForWindow()) fn();
}

void dropWindow() {
  std::deque<std::function<void()>> dropped;
  std::lock_guard<std::mutex> l(queueMutex);
  dropped.swap(windowQueue);
}

}  // namespace hop

}  // namespace omb
