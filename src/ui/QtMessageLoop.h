// The notifier's message loop: Qt's event loop of the main thread. A window message is a Qt
// event posted to the window, so it keeps its place among the window's other events, and a
// window destroyed before its turn gets nothing (Qt drops the events of a deleted object).
#pragma once

#include "platform/MessageLoop.h"

#include <QObject>

#include <memory>

namespace zz {

class TQtMessageLoop final : public IMessageLoop {
public:
    // Made on the main thread, whose event loop then runs the hand-offs.
    TQtMessageLoop();
    ~TQtMessageLoop() override;

    // Window must be a TQtMessageWindow.
    void Post(IMessageWindow& Window, const TWindowMessage& Message) override;
    // Ends the main thread's event loop from any thread, also one that is not running yet
    // (it then ends as soon as it runs).
    void Quit();

protected:
    void RunOnMainThread(const std::function<void()>& Routine) override;

private:
    // Receives the hand-offs on the main thread.
    std::unique_ptr<QObject> Receiver;
};

// Hands Event to Window->WindowProc when it is a posted window message; returns whether it was.
bool DispatchWindowMessage(IMessageWindow& Window, QEvent* Event);

// A Qt object that receives window messages; TBase is QObject or a widget class.
template <class TBase> class TQtMessageWindow : public TBase, public IMessageWindow {
public:
    using TBase::TBase;

protected:
    bool event(QEvent* Event) override final {
        return DispatchWindowMessage(*this, Event) || WindowEvent(Event);
    }

    // Every other event. An override reads the event only here: a window message may come from
    // another thread, and only DispatchWindowMessage tells the thread checker how it was passed.
    virtual bool WindowEvent(QEvent* Event) { return TBase::event(Event); }
};

} // namespace zz
