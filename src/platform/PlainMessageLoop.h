// A message loop without a window system, for the tools: posted messages and hand-offs are
// queued and run by the main thread, in order of arrival, inside Run. The main thread is the
// one that made the loop. Its windows outlive their messages.
#pragma once

#include "platform/MessageLoop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zz {

class TPlainMessageLoop final : public IMessageLoop {
public:
    void Post(IMessageWindow& Window, const TWindowMessage& Message) override;

    // Hands over what arrives, waiting when nothing is queued, until a handler calls Quit.
    // Main thread.
    void Run();
    // Makes Run return once the current message has been handled. Main thread.
    void Quit();

protected:
    void RunOnMainThread(const std::function<void()>& Routine) override;

private:
    void Enqueue(std::function<void()> Task);

    const std::thread::id MainThread = std::this_thread::get_id();
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::function<void()>> Queue;
    bool Quitting = false;
};

} // namespace zz
