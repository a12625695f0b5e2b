// The signals the service manager acts on, read from a descriptor instead of handled
// asynchronously: they stay blocked, so nothing runs inside a signal handler.
#pragma once

#include <signal.h>

#include <optional>

namespace zz {

class TSignalFd {
public:
    // Blocks SIGCHLD and the signals passed on to the service, and opens a non-blocking signalfd
    // for them. Throws std::system_error.
    TSignalFd();
    ~TSignalFd();
    TSignalFd(const TSignalFd&) = delete;
    TSignalFd& operator=(const TSignalFd&) = delete;

    int Fd() const { return Descriptor; }
    // The next pending signal, or nothing when none is pending.
    std::optional<int> Read() const;

private:
    int Descriptor = -1;
};

// The signal the service receives for one sent to the manager: SIGINT (Ctrl+C) and SIGTERM
// become SIGTERM, as a stop from systemd; SIGUSR1, SIGUSR2, SIGHUP and SIGPWR pass unchanged.
// Nothing for any other signal.
std::optional<int> ForwardedSignal(int Signal);

} // namespace zz
