/*
 * Sends every thread start through one replaceable starter held in a function-local static, which
 * by default is a detached std::thread.
 */
#include "platform/ThreadStart.h"

#include <system_error>
#include <thread>
#include <utility>

namespace zz {

namespace {

std::string StartSystemThread(TThreadBody Body) {
    try {
        std::thread(std::move(Body)).detach();
    } catch (const std::system_error& Error) {
        // std::thread throws system_error when the system refuses a thread, and its message
        // becomes the result.
        return Error.code().message();
    }
    return {};
}

TThreadStarter& Starter() {
    static TThreadStarter Current = StartSystemThread;
    return Current;
}

} // namespace

std::string StartThread(TThreadBody Body) {
    return Starter()(std::move(Body));
}

TThreadStarter SetThreadStarter(TThreadStarter NewStarter) {
    return std::exchange(Starter(), std::move(NewStarter));
}

} // namespace zz
