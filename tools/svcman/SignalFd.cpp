/*
 * Turns the manager's signals into readable events. The constructor blocks them and opens a
 * signalfd, Read takes them one by one, and ForwardedSignal decides which ones reach the service.
 */
#include "svcman/SignalFd.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zz {

namespace {

constexpr int ForwardedSignals[] = {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP, SIGPWR};

} // namespace

TSignalFd::TSignalFd() {
    sigset_t Set;
    sigemptyset(&Set);
    // SIGCHLD is not forwarded; it wakes the poll loop so that the child can be reaped.
    sigaddset(&Set, SIGCHLD);
    for (const int Signal : ForwardedSignals)
        sigaddset(&Set, Signal);
    // The signals must be blocked so that they queue for the descriptor instead of taking their
    // default action.
    if (sigprocmask(SIG_BLOCK, &Set, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot block signals");
    Descriptor = signalfd(-1, &Set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (Descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open a signalfd");
}

TSignalFd::~TSignalFd() {
    close(Descriptor);
}

std::optional<int> TSignalFd::Read() const {
    signalfd_siginfo Info{};
    for (;;) {
        const auto Got = read(Descriptor, &Info, sizeof Info);
        if (Got == static_cast<ssize_t>(sizeof Info))
            return static_cast<int>(Info.ssi_signo);
        if (Got < 0 && errno == EINTR)
            continue;
        // A short read, or EAGAIN when no signal is pending, gives nothing.
        return std::nullopt;
    }
}

std::optional<int> ForwardedSignal(int Signal) {
    if (Signal == SIGINT)
        return SIGTERM;
    for (const int Forwarded : ForwardedSignals)
        if (Signal == Forwarded)
            return Signal;
    return std::nullopt;
}

} // namespace zz
