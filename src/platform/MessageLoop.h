// The main thread's message loop as workers see it: messages posted to a window from any
// thread, and routines handed to the main thread while the worker waits. The notifier runs it
// on Qt's event loop (ui/QtMessageLoop.h), the tools on a plain one (platform/PlainMessageLoop.h),
// so that code reaching the main thread from a worker does not load Qt.
#pragma once

#include <cstdint>
#include <functional>

namespace zz {

struct TWindowMessage {
    std::uint32_t Msg;
    std::intptr_t WParam;
    std::intptr_t LParam;
    bool operator==(const TWindowMessage&) const = default;
};

// A receiver of posted messages. Lives on the main thread, which alone calls WindowProc.
class IMessageWindow {
public:
    virtual void WindowProc(const TWindowMessage& Message) = 0;

protected:
    ~IMessageWindow() = default;
};

class IMessageLoop {
public:
    virtual ~IMessageLoop() = default;

    // Queues Message for Window and returns; the main thread hands it over in its turn. Any
    // thread.
    virtual void Post(IMessageWindow& Window, const TWindowMessage& Message) = 0;

    // Runs Routine on the main thread and returns once it has; a failure there is raised here.
    // Called on the main thread, it runs Routine at once.
    void Send(const std::function<void()>& Routine);

protected:
    // Runs Routine, which does not throw, on the main thread and waits for it.
    virtual void RunOnMainThread(const std::function<void()>& Routine) = 0;
};

// The loop of this process. Set on the main thread before any worker starts.
void SetMessageLoop(IMessageLoop* Loop);
IMessageLoop& MessageLoop();

} // namespace zz
