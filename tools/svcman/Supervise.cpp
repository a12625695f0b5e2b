#include "svcman/Supervise.h"

#include "svcman/ChildProcess.h"
#include "svcman/NotifySocket.h"
#include "svcman/SignalFd.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace zz {

namespace {

// Exit status of a shell for a command it cannot run.
constexpr int CannotStart = 127;

// Flushed at once, so that a reader sees each report as it comes.
void PrintLine(const std::string& Line) {
    std::fwrite(Line.data(), 1, Line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintReports(const TNotifySocket& Socket) {
    while (const auto Datagram = Socket.Receive())
        PrintLine(StatusLine(*Datagram));
}

} // namespace

int Supervise(const TSvcmanOptions& Options) {
    // Blocked before the child exists, so that a signal sent in between waits for it.
    const TSignalFd Signals;
    const TNotifySocket Socket(Options.SocketPath);
    pid_t Child = -1;
    try {
        Child = StartChild(Options.Command, Socket.Path());
    } catch (const std::system_error& Error) {
        std::fprintf(stderr, "zozuzizu-svcman: %s\n", Error.what());
        return CannotStart;
    }
    pollfd Watched[] = {{Socket.Fd(), POLLIN, 0}, {Signals.Fd(), POLLIN, 0}};
    for (;;) {
        if (poll(Watched, 2, -1) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll failed");
        while (const auto Signal = Signals.Read()) {
            if (const auto Forwarded = ForwardedSignal(*Signal)) {
                kill(Child, *Forwarded);
            } else if (const auto Status = ReapChild(Child)) {
                // What the child sent before it ended is queued already.
                PrintReports(Socket);
                PrintLine("exited " + std::to_string(*Status));
                return *Status;
            }
        }
        PrintReports(Socket);
    }
}

} // namespace zz
