#include "serial/line_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <exception>

namespace omb {

LineThread::LineThread() {
  thread_.setObjectName("line");
  context_ = new QObject;
  context_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::started, [] { hop::markLineThread(true); });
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
