#include "alerts/AlertsWindow.h"

#include "platform/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <mutex>

namespace zz {

namespace {

std::mutex WindowLock;
QObject* Registered = nullptr;

} // namespace

void SetAlertsWindow(QObject* Window) {
    std::lock_guard Guard(WindowLock);
    Registered = Window;
}

QObject* AlertsWindow() {
    std::lock_guard Guard(WindowLock);
    return Registered;
}

void PostToAlertsWindow(QObject* Target, QEvent* Event) {
    std::unique_ptr<QEvent> Owned(Event);
    std::lock_guard Guard(WindowLock);
    if (Target && Target == Registered) {
        // Qt's event queue orders this thread's work before the window's handling of the event.
        HappensBefore(Owned.get());
        QCoreApplication::postEvent(Target, Owned.release());
    }
}

} // namespace zz
