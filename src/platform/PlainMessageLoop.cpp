#include "platform/PlainMessageLoop.h"

#include <utility>

namespace zz {

void TPlainMessageLoop::Post(IMessageWindow& Window, const TWindowMessage& Message) {
    Enqueue([&Window, Message] { Window.WindowProc(Message); });
}

void TPlainMessageLoop::Run() {
    Quitting = false;
    std::unique_lock Guard(Lock);
    while (!Quitting) {
        Changed.wait(Guard, [this] { return !Queue.empty(); });
        const std::function<void()> Task = std::move(Queue.front());
        Queue.pop_front();
        // Unlocked, so that the task may post, and workers go on meanwhile.
        Guard.unlock();
        Task();
        Guard.lock();
    }
}

void TPlainMessageLoop::Quit() {
    Quitting = true;
}

void TPlainMessageLoop::RunOnMainThread(const std::function<void()>& Routine) {
    // On the main thread itself the routine simply runs: waiting for its own turn would never end.
    if (std::this_thread::get_id() == MainThread) {
        Routine();
        return;
    }
    bool Done = false;
    Enqueue([&] {
        Routine();
        std::lock_guard Guard(Lock);
        Done = true;
        Changed.notify_all();
    });
    std::unique_lock Guard(Lock);
    Changed.wait(Guard, [&Done] { return Done; });
}

void TPlainMessageLoop::Enqueue(std::function<void()> Task) {
    std::lock_guard Guard(Lock);
    Queue.push_back(std::move(Task));
    Changed.notify_all();
}

} // namespace zz
