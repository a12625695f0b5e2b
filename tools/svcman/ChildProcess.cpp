/*
 * Starts the service program with posix_spawnp and collects its exit status without blocking. The
 * child gets this process's environment with NOTIFY_SOCKET replaced, an empty signal mask and a
 * process group of its own.
 */
#include "svcman/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string_view>
#include <system_error>

extern char** environ;

namespace zz {

namespace {

constexpr std::string_view NotifySocketVariable = "NOTIFY_SOCKET=";

// The pointers point into Strings, which must outlive the result and stay unchanged; the trailing
// null ends the list as spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& Strings) {
    std::vector<char*> Result;
    for (std::string& String : Strings)
        Result.push_back(String.data());
    Result.push_back(nullptr);
    return Result;
}

} // namespace

pid_t StartChild(const std::vector<std::string>& Command, const std::string& NotifySocketPath) {
    std::vector<std::string> Environment;
    // Any inherited NOTIFY_SOCKET is dropped, so the child sees only the one appended below.
    for (char** Entry = environ; *Entry != nullptr; ++Entry)
        if (!std::string_view(*Entry).starts_with(NotifySocketVariable))
            Environment.emplace_back(*Entry);
    Environment.push_back(std::string(NotifySocketVariable) + NotifySocketPath);
    std::vector<std::string> Arguments = Command;

    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t NoSignals;
    sigemptyset(&NoSignals);
    // The signal mask is inherited across spawn and the caller may have blocked signals, so the
    // mask is cleared explicitly.
    posix_spawnattr_setsigmask(&Attributes, &NoSignals);
    // Group 0 means a new group whose id is the child's pid.
    posix_spawnattr_setpgroup(&Attributes, 0);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t Child = -1;
    const int Error = posix_spawnp(&Child, Arguments[0].c_str(), nullptr, &Attributes,
                                   Pointers(Arguments).data(), Pointers(Environment).data());
    posix_spawnattr_destroy(&Attributes);
    if (Error != 0)
        throw std::system_error(Error, std::generic_category(), "cannot start " + Command[0]);
    return Child;
}

std::optional<int> ReapChild(pid_t Child) {
    int Status = 0;
    pid_t Reaped = 0;
    do
        Reaped = waitpid(Child, &Status, WNOHANG);
    while (Reaped < 0 && errno == EINTR);
    if (Reaped != Child)
        return std::nullopt;
    // A child ended by SIGTERM (15) reports 143.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

} // namespace zz
