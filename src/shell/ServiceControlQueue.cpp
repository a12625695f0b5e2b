/*
 * Implements a blocking queue of control codes guarded by one mutex. Post appends a code and wakes
 * any waiter. Take waits for a code and removes it, TryTake removes one only if present, and
 * Suspend waits without removing anything.
 */
#include "shell/ServiceControlQueue.h"

namespace zz {

void TServiceControlQueue::Post(std::uint32_t Code) {
    {
        std::lock_guard Guard(Lock);
        Codes.push_back(Code);
    }
    // The waiters are notified after the lock is released, so a woken thread does not block on it
    // at once.
    Posted.notify_all();
}

std::uint32_t TServiceControlQueue::Take() {
    std::unique_lock Guard(Lock);
    // The predicate covers spurious wakeups and codes posted before the wait began.
    Posted.wait(Guard, [this] { return !Codes.empty(); });
    const std::uint32_t Code = Codes.front();
    Codes.pop_front();
    return Code;
}

std::optional<std::uint32_t> TServiceControlQueue::TryTake() {
    std::lock_guard Guard(Lock);
    if (Codes.empty())
        return std::nullopt;
    const std::uint32_t Code = Codes.front();
    Codes.pop_front();
    return Code;
}

void TServiceControlQueue::Suspend() {
    std::unique_lock Guard(Lock);
    // Leaves the code queued, so that the next Take or TryTake receives it.
    Posted.wait(Guard, [this] { return !Codes.empty(); });
}

} // namespace zz
