// A Type=notify service in miniature for the zozuzizu-svcman tests. It runs its arguments as
// steps, in order:
//   send=TEXT     one datagram holding TEXT to NOTIFY_SOCKET
//   send-env      a datagram "NOTIFY_SOCKET=<the variable's value>"
//   send-start    a datagram "X_OWN_GROUP=<1 when it leads a process group of its own, else 0>"
//                 and "X_BLOCKED=<how many of SIGCHLD and those signals were blocked at start>"
//   send-pid      a datagram "X_PID=<its process id>"
//   burst=N       N datagrams "X_SEQ=1" to "X_SEQ=N"
//   await-signal  waits for one of the signals a manager passes on, sends "X_SIGNAL=<number>"
//   unblock       lets those signals take their default action (ending it) and waits for one
//   exit=N        ends with status N
// Those signals are blocked from the start, so that none arriving before await-signal is lost.
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Send(std::string_view Text) {
    const char* Path = std::getenv("NOTIFY_SOCKET");
    if (Path == nullptr || std::strlen(Path) >= sizeof(sockaddr_un::sun_path))
        std::exit(90);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strcpy(Address.sun_path, Path);
    const int Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0 || sendto(Socket, Text.data(), Text.size(), 0,
                             reinterpret_cast<const sockaddr*>(&Address), sizeof Address) < 0)
        std::exit(91);
    close(Socket);
}

constexpr int Forwarded[] = {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP, SIGPWR};

sigset_t ForwardedSet() {
    sigset_t Set;
    sigemptyset(&Set);
    for (const int Signal : Forwarded)
        sigaddset(&Set, Signal);
    return Set;
}

} // namespace

int main(int argc, char** argv) {
    // Ends with the manager, so that a failed test leaves no process behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const sigset_t Set = ForwardedSet();
    sigset_t StartMask;
    sigprocmask(SIG_BLOCK, &Set, &StartMask);
    int BlockedAtStart = sigismember(&StartMask, SIGCHLD);
    for (const int Signal : Forwarded)
        BlockedAtStart += sigismember(&StartMask, Signal);
    for (int I = 1; I < argc; ++I) {
        const std::string_view Step = argv[I];
        if (Step.starts_with("send=")) {
            Send(Step.substr(5));
        } else if (Step == "send-env") {
            Send(std::string("NOTIFY_SOCKET=") + std::getenv("NOTIFY_SOCKET"));
        } else if (Step == "send-start") {
            Send(std::string("X_OWN_GROUP=") + (getpgrp() == getpid() ? "1" : "0") +
                 "\nX_BLOCKED=" + std::to_string(BlockedAtStart));
        } else if (Step == "send-pid") {
            Send("X_PID=" + std::to_string(getpid()));
        } else if (Step.starts_with("burst=")) {
            const int Count = std::atoi(argv[I] + 6);
            for (int N = 1; N <= Count; ++N)
                Send("X_SEQ=" + std::to_string(N));
        } else if (Step == "await-signal") {
            int Signal = 0;
            sigwait(&Set, &Signal);
            Send("X_SIGNAL=" + std::to_string(Signal));
        } else if (Step == "unblock") {
            sigprocmask(SIG_UNBLOCK, &Set, nullptr);
            for (;;)
                pause();
        } else if (Step.starts_with("exit=")) {
            return std::atoi(argv[I] + 5);
        } else {
            std::fprintf(stderr, "unknown step %s\n", argv[I]);
            return 92;
        }
    }
    return 0;
}
