#include "ui/QtMessageLoop.h"

#include "platform/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

namespace zz {

namespace {

QEvent::Type MessageEventType() {
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

class TMessageEvent : public QEvent {
public:
    explicit TMessageEvent(const TWindowMessage& Message)
        : QEvent(MessageEventType()), Message(Message) {}

    const TWindowMessage Message;
};

} // namespace

void TQtMessageLoop::Post(IMessageWindow& Window, const TWindowMessage& Message) {
    auto* Event = new TMessageEvent(Message);
    // Qt's event queue orders this thread's work before the window's handling of the event.
    HappensBefore(Event);
    QCoreApplication::postEvent(dynamic_cast<QObject*>(&Window), Event);
}

// The two threads take turns through Qt's blocking call, which ThreadSanitizer is told of.
void TQtMessageLoop::RunOnMainThread(const std::function<void()>& Routine) {
    char Turn = 0;
    HappensBefore(&Turn);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            HappensAfter(&Turn);
            Routine();
            HappensBefore(&Turn);
        },
        Qt::BlockingQueuedConnection);
    HappensAfter(&Turn);
}

bool DispatchWindowMessage(IMessageWindow& Window, QEvent* Event) {
    if (Event->type() != MessageEventType())
        return false;
    HappensAfter(Event);
    Window.WindowProc(static_cast<TMessageEvent*>(Event)->Message);
    return true;
}

} // namespace zz
