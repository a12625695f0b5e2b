/*
 * Maps the service's control signals to request numbers through one table, which builds both the
 * blocked set and the lookup. BlockServiceSignals must run before threads start, because
 * pthread_sigmask changes only the calling thread and threads it creates later.
 */
#include "platform/SystemdSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace zz {

namespace {

constexpr std::pair<int, std::uint32_t> SignalControls[] = {
    {SIGTERM, 1}, {SIGUSR1, 2}, {SIGUSR2, 3}, {SIGHUP, 4}, {SIGPWR, 5}};

} // namespace

sigset_t ServiceSignalSet() {
    sigset_t Set;
    sigemptyset(&Set);
    for (const auto& [Signal, Control] : SignalControls)
        sigaddset(&Set, Signal);
    return Set;
}

std::uint32_t ControlOfSignal(int Signal) {
    for (const auto& [Value, Control] : SignalControls)
        if (Value == Signal)
            return Control;
    return 0;
}

void BlockServiceSignals() {
    const sigset_t Set = ServiceSignalSet();
    pthread_sigmask(SIG_BLOCK, &Set, nullptr);
}

int StopRequestHandle() {
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGTERM);
    sigaddset(&Set, SIGPWR);
    // signalfd only receives signals that are blocked, so this handle works only after
    // BlockServiceSignals. SFD_NONBLOCK lets TakeStopRequest return at once.
    return ::signalfd(-1, &Set, SFD_CLOEXEC | SFD_NONBLOCK);
}

int TakeStopRequest(int Handle) {
    signalfd_siginfo Received{};
    // A short read, or a failed read because nothing waits, counts as no request.
    if (::read(Handle, &Received, sizeof(Received)) != sizeof(Received))
        return 0;
    return static_cast<int>(Received.ssi_signo);
}

} // namespace zz
