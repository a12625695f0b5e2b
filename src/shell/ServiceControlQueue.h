// The service thread's queue of control requests. The control handler posts to it from the
// dispatcher's thread; the service thread takes one request at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace zz {

class TServiceControlQueue {
public:
    // Queues Code and resumes the service thread when it waits or is suspended.
    void Post(std::uint32_t Code);
    // The next request, waiting for one.
    std::uint32_t Take();
    // The next request when one is queued.
    std::optional<std::uint32_t> TryTake();
    // Suspends the calling thread until a request is posted; returns at once when one is
    // already queued, so that a request posted just before cannot be missed.
    void Suspend();

private:
    std::mutex Lock;
    std::condition_variable Posted;
    std::deque<std::uint32_t> Codes;
};

} // namespace zz
