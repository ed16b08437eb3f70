// The window program answers the line on a thread of its own, so that
// nothing the screen does (opening a window of 32767 rows, a large paint, a
// dialog) ever delays a reply.  The program's state (device memory, lists,
// settings, the traffic log, the engine) stays one model shared by the two
// threads:
//   - the state lock: whichever thread runs the program's code holds it.
//     The application takes it around every event it dispatches, on both
//     threads (app/application.h), and the window thread lets it go for
//     work that only draws (painting, layout, building, showing and
//     closing a device window) and while it waits for events, so the line
//     gets it within a fraction of a millisecond;
//   - the line never calls into the windows: what its work tells others
//     (change sets, log entries, labels, lists, port states) is queued to
//     the window thread in the order it happened (toWindow), and a
//     question waits for its answer there (runOnWindow);
//   - the window thread never touches the line's port or timers: opening,
//     closing and aborting run on the line thread while the window thread
//     waits (runOnLine).
// Without a line thread (the serve mode, the tests) everything runs where
// it is called and the lock costs nothing: the program is one thread, as
// before.
#pragma once

#include <cstdint>
#include <functional>

namespace omb {

class StateLock {
 public:
  // Switched on by the application before the line thread starts and off
  // after it ended, while no thread holds it.
  static void switchOn(bool on);
  static bool isOn();
  // Recursive for the thread that holds it.
  static void lock();
  static void unlock();
  // Lets go of every hold of the calling thread; the count to restore.
  static int releaseAll();
  static void restore(int holds);
  // True when the calling thread holds it (always true while it is off).
  static bool held();
  // The longest the line thread waited for it since the last reset, in
  // microseconds: what the window's work has added to a reply.
  static std::int64_t longestLineWaitUs();
  static void resetLongestLineWait();
};

// Holds the state lock for a scope.
class StateHold {
 public:
  StateHold() { StateLock::lock(); }
  ~StateHold() { StateLock::unlock(); }
  StateHold(const StateHold&) = delete;
  StateHold& operator=(const StateHold&) = delete;
};

// Lets go of the state lock for a scope (work that reads nothing of the
// program's state, or takes the lock itself where it does).
class StateReleased {
 public:
  StateReleased() : holds_(StateLock::releaseAll()) {}
  ~StateReleased() { StateLock::restore(holds_); }
  StateReleased(const StateReleased&) = delete;
  StateReleased& operator=(const StateReleased&) = delete;

 private:
  int holds_;
};

namespace hop {

// What carries work between the threads; the line thread sets it while it
// runs (serial/line_thread.h).
class Bridge {
 public:
  virtual ~Bridge() = default;
  // Have the window thread call drainWindow() soon.
  virtual void wakeWindow() = 0;
  // Run `fn` on the line thread soon.
  virtual void postToLine(std::function<void()> fn) = 0;
};
void setBridge(Bridge* bridge);

// True on the line thread while it runs.
bool onLineThread();
void markLineThread(bool on);

// Runs `fn` on the window thread: at once unless called on the line
// thread, else queued behind what the line queued before.
void toWindow(std::function<void()> fn);
// The same, and the line thread waits until it has run (the state lock let
// go meanwhile): a question to the person at the screen.
void runOnWindow(const std::function<void()>& fn);
// Runs `fn` on the line thread and waits for it, running what the line
// queues for the window meanwhile; an exception of `fn` is raised here.  At
// once without a line thread or on it.
void runOnLine(const std::function<void()>& fn);
// Runs what the line queued for the window (on the window thread).
void drainWindow();
// Forgets it, unrun (the line thread ended with the program).
void dropWindow();

}  // namespace hop

}  // namespace omb
