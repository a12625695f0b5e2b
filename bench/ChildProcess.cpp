/*
 * Starts benchmark children with posix_spawnp and waits for them, collecting their exit status and
 * CPU time. RunChild builds argument and environment arrays, redirects the three standard streams
 * and then calls WaitChild. ChildPeakRssKiB wraps the command in /usr/bin/time and reads the peak
 * memory it writes to a file.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace zz {

namespace {

// The pointers point into Texts, so Texts must stay alive and unchanged while they are used. The
// closing nullptr is the terminator the spawn call needs.
std::vector<char*> Pointers(std::vector<std::string>& Texts) {
    std::vector<char*> Result;
    for (std::string& Text : Texts)
        Result.push_back(Text.data());
    Result.push_back(nullptr);
    return Result;
}

double Seconds(const timeval& Time) {
    // For example, 1 s and 250000 µs give 1.25.
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
}

} // namespace

TChildResult RunChild(const std::vector<std::string>& Argv, const TChildFiles& Files,
                      const std::vector<std::string>& Env) {
    // Copies are needed because data() on a non-const string gives the char* the spawn call takes.
    std::vector<std::string> Arguments = Argv;
    std::vector<std::string> Environment = Env;
    // The caller's Env entries come first, ahead of the inherited environment.
    for (char** Entry = environ; *Entry != nullptr; ++Entry)
        Environment.emplace_back(*Entry);
    std::vector<char*> ArgumentList = Pointers(Arguments);
    std::vector<char*> EnvironmentList = Pointers(Environment);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, Files.Stdin.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, Files.Stdout.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // With no open action on descriptor 2, the child keeps the benchmark's own stderr.
    if (!Files.Stderr.empty())
        posix_spawn_file_actions_addopen(&Actions, 2, Files.Stderr.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Pid = 0;
    // posix_spawnp returns an error number instead of setting errno, and it looks up Argv[0] in
    // PATH.
    const int Error = posix_spawnp(&Pid, ArgumentList[0], &Actions, nullptr, ArgumentList.data(),
                                   EnvironmentList.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0)
        throw std::runtime_error("cannot start " + Argv[0] + ": " + std::strerror(Error));
    return WaitChild(Pid);
}

long ChildPeakRssKiB(const std::vector<std::string>& Argv, const std::string& WorkDir,
                     const TChildFiles& Files, const std::vector<std::string>& Env) {
    const std::string Report = WorkDir + "/peak-rss";
    // "%M" makes time write the maximum resident size in KiB to Report. time's own exit status is
    // the wrapped command's.
    std::vector<std::string> Timed{"/usr/bin/time", "-f", "%M", "-o", Report};
    Timed.insert(Timed.end(), Argv.begin(), Argv.end());
    const TChildResult Result = RunChild(Timed, Files, Env);
    if (Result.ExitCode != 0)
        throw std::runtime_error(Argv[0] + " ended with status " + std::to_string(Result.ExitCode));
    long KiB = 0;
    if (!(std::ifstream(Report) >> KiB))
        throw std::runtime_error("/usr/bin/time reported no peak memory");
    return KiB;
}

TChildResult WaitChild(pid_t Pid) {
    int Status = 0;
    rusage Usage{};
    // Retries when a signal interrupts the wait, and fails on any other error.
    while (wait4(Pid, &Status, 0, &Usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    TChildResult Result;
    // A child ended by SIGTERM (15) gives 128 + 15 = 143.
    Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    Result.UserSeconds = Seconds(Usage.ru_utime);
    Result.SystemSeconds = Seconds(Usage.ru_stime);
    return Result;
}

} // namespace zz
