#include "app/application.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QThread>

#include "core/line_threads.h"

namespace omb {

namespace {
// Holds the window thread let go of when its event loop went to wait
// inside an event (a dialog's loop); taken back by the next event it
// handles, or when the event that waited ends.
thread_local int heldBeforeWaiting = 0;

void takeBackAfterWaiting() {
  if (heldBeforeWaiting == 0) return;
  StateLock::restore(heldBeforeWaiting);
  heldBeforeWaiting = 0;
}
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [] { heldBeforeWaiting += StateLock::releaseAll(); },
            Qt::DirectConnection);
}

bool Application::drawsOnly(int type) {
  switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::Show:
    case QEvent::ShowToParent:
    case QEvent::Hide:
    case QEvent::HideToParent:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PlatformSurface:
    case QEvent::WinIdChange:
    case QEvent::DeferredDelete:
      return true;
    default:
      return false;
  }
}

bool Application::notify(QObject* receiver, QEvent* event) {
  if (!StateLock::isOn()) return QApplication::notify(receiver, event);
  if (hop::onLineThread()) {
    const StateHold hold;
    return QApplication::notify(receiver, event);
  }
  // Qt's own threads (D-Bus, thread pools) never touch the program's
  // state, and the window thread may wait for them while it holds it.
  if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  takeBackAfterWaiting();
  if (drawsOnly(event->type())) {
    const StateReleased released;
    const bool done = QApplication::notify(receiver, event);
    takeBackAfterWaiting();
    return done;
  }
  StateLock::lock();
  const struct Unlock {
    ~Unlock() {
      takeBackAfterWaiting();
      StateLock::unlock();
    }
  } unlock;
  return QApplication::notify(receiver, event);
}

}  // namespace omb
