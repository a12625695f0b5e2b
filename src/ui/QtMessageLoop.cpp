#include "ui/QtMessageLoop.h"

#include "platform/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace zz {

namespace {

QEvent::Type MessageEventType() {
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

QEvent::Type CallEventType() {
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

QEvent::Type QuitEventType() {
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

class TMessageEvent : public QEvent {
public:
    explicit TMessageEvent(const TWindowMessage& Message)
        : QEvent(MessageEventType()), Message(Message) {}

    const TWindowMessage Message;
};

// The worker's side of a hand-off, on its own stack: it waits until the call is over.
struct TCallState {
    std::mutex Lock;
    std::condition_variable Over;
    bool Done = false;
};

// A hand-off to the main thread. Qt destroys the event once delivered, or unseen when the loop
// goes first; either way the worker is released, as Qt's own blocking calls do.
class TCallEvent : public QEvent {
public:
    TCallEvent(const std::function<void()>& Routine, TCallState& State)
        : QEvent(CallEventType()), Routine(Routine), State(State) {}
    ~TCallEvent() override {
        HappensAfter(this);
        // Notified under the lock: the worker cannot return, and drop the state, before.
        const std::lock_guard Guard(State.Lock);
        State.Done = true;
        State.Over.notify_one();
    }

    const std::function<void()>& Routine;
    TCallState& State;
};

class TCallReceiver : public QObject {
protected:
    bool event(QEvent* Event) override {
        // Qt's queue, which ThreadSanitizer cannot see, orders the worker's work, the event's
        // making included, before this.
        HappensAfter(Event);
        if (Event->type() == QuitEventType()) {
            QCoreApplication::quit();
            return true;
        }
        if (Event->type() != CallEventType())
            return QObject::event(Event);
        static_cast<TCallEvent*>(Event)->Routine();
        return true;
    }
};

} // namespace

TQtMessageLoop::TQtMessageLoop() : Receiver(std::make_unique<TCallReceiver>()) {}

TQtMessageLoop::~TQtMessageLoop() = default;

void TQtMessageLoop::Post(IMessageWindow& Window, const TWindowMessage& Message) {
    auto* Event = new TMessageEvent(Message);
    // Qt's event queue orders this thread's work before the window's handling of the event.
    HappensBefore(Event);
    QCoreApplication::postEvent(dynamic_cast<QObject*>(&Window), Event);
}

void TQtMessageLoop::Quit() {
    auto* Event = new QEvent(QuitEventType());
    HappensBefore(Event);
    QCoreApplication::postEvent(Receiver.get(), Event);
}

void TQtMessageLoop::RunOnMainThread(const std::function<void()>& Routine) {
    // On the main thread itself the routine simply runs: waiting for its own turn would never end.
    if (QThread::currentThread() == Receiver->thread()) {
        Routine();
        return;
    }
    TCallState State;
    auto* Event = new TCallEvent(Routine, State);
    HappensBefore(Event);
    QCoreApplication::postEvent(Receiver.get(), Event);
    std::unique_lock Guard(State.Lock);
    State.Over.wait(Guard, [&State] { return State.Done; });
}

bool DispatchWindowMessage(IMessageWindow& Window, QEvent* Event) {
    // Before the event is read: it may have been made on another thread.
    HappensAfter(Event);
    if (Event->type() != MessageEventType())
        return false;
    Window.WindowProc(static_cast<TMessageEvent*>(Event)->Message);
    return true;
}

} // namespace zz
