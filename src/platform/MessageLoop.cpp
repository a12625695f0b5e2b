#include "platform/MessageLoop.h"

#include <exception>

namespace zz {

namespace {

IMessageLoop* Current = nullptr;

} // namespace

void IMessageLoop::Send(const std::function<void()>& Routine) {
    // Ordered by the hand-off: written on the main thread before the caller goes on.
    std::exception_ptr Failure;
    RunOnMainThread([&] {
        try {
            Routine();
        } catch (...) {
            Failure = std::current_exception();
        }
    });
    if (Failure)
        std::rethrow_exception(Failure);
}

void SetMessageLoop(IMessageLoop* Loop) {
    Current = Loop;
}

IMessageLoop& MessageLoop() {
    return *Current;
}

} // namespace zz
