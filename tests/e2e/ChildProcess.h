// A program started by a test: its environment given whole, its output in files, and ended
// by its own id when the object goes.
#pragma once

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zz::e2e {

using TEnvironment = std::map<std::string, std::string>;

// This process's environment, to change before starting a child.
TEnvironment CurrentEnvironment();

class TChildProcess {
public:
    // Starts Arguments[0] (a path) with the environment; stdout and stderr go to the files
    // (nothing when empty). PassFd, when not -1, stays open in the child under its number.
    // Blocked, when given, is the child's signal mask at its start; else none is blocked.
    TChildProcess(const std::vector<std::string>& Arguments, const TEnvironment& Environment,
                  const std::string& OutFile = {}, const std::string& ErrFile = {}, int PassFd = -1,
                  const sigset_t* Blocked = nullptr);
    // Kills the child, if it still runs, and reaps it.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return ChildPid; }
    void Signal(int Number) const;
    // The wait status once the child has ended within Timeout, else nothing.
    std::optional<int> Wait(std::chrono::milliseconds Timeout);
    bool Running();

private:
    pid_t ChildPid = -1;
    std::optional<int> Status;
};

// Runs a program to its end (at most Timeout) and returns its stdout, dropping its stderr; the
// exit status goes to *ExitStatus when given (-1 when it had to be killed).
std::string RunToEnd(const std::vector<std::string>& Arguments, const TEnvironment& Environment,
                     std::chrono::milliseconds Timeout, int* ExitStatus = nullptr);

// Sleeps 20 ms: the step of WaitFor.
void PauseBriefly();

// Polls Condition every 20 ms until it holds or Timeout passes; returns whether it held.
template <typename TCondition>
bool WaitFor(TCondition Condition, std::chrono::milliseconds Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
        if (Condition())
            return true;
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        PauseBriefly();
    }
}

} // namespace zz::e2e
