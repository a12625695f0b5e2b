/*
 * Starts zozuzizu-svcman with posix_spawn, with its stdout and stderr on pipes. Tests can read
 * stdout line by line under a deadline, signal the process, reap it for an exit code and read its
 * stderr. NextLine keeps partial reads in Pending and sets Ended at end of file. Wait reads all
 * remaining stdout before waitpid, so the child is not left blocked on a full pipe. Pid is set to
 * -1 once reaped, which tells the destructor not to kill it.
 */
#include "SvcmanProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>

// Passing environ to posix_spawn gives the child the test's current environment, including
// variables set by the tests.
extern char** environ;

namespace zz::test {

namespace {

// Guards against a hang only; a working run answers far sooner.
constexpr auto OutputDeadline = std::chrono::seconds(60);

} // namespace

std::string SvcmanExe() {
    return ZZ_SVCMAN_EXE;
}

std::string NotifyChildExe() {
    return ZZ_NOTIFY_CHILD_EXE;
}

TSvcmanProcess::TSvcmanProcess(const std::vector<std::string>& Args,
                               const std::string& WorkingFolder) {
    int OutPipe[2];
    int ErrPipe[2];
    // O_CLOEXEC keeps the pipe descriptors out of the child. dup2 onto 1 and 2 makes copies
    // without that flag, so those two survive the exec.
    if (pipe2(OutPipe, O_CLOEXEC) != 0 || pipe2(ErrPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
    if (!WorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&Actions, WorkingFolder.c_str());
    std::vector<std::string> Strings{SvcmanExe()};
    Strings.insert(Strings.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& String : Strings)
        Argv.push_back(String.data());
    Argv.push_back(nullptr);
    // Argv points into Strings, which must live through this call. Argv[0] is the full path
    // because posix_spawn does not search PATH.
    const int Error = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    // The parent closes its write ends so that reads see end of file once the child exits.
    close(OutPipe[1]);
    close(ErrPipe[1]);
    Out = OutPipe[0];
    Err = ErrPipe[0];
    if (Error != 0)
        throw std::runtime_error("cannot start " + SvcmanExe());
}

TSvcmanProcess::~TSvcmanProcess() {
    if (Pid > 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
    close(Out);
    close(Err);
}

// Instead of a line, returns "<end of output>" at end of file or "<no line in time>" when the 60 s
// deadline passes. RestOfLines stops at the first line that begins with '<'.
std::string TSvcmanProcess::NextLine() {
    const auto Deadline = std::chrono::steady_clock::now() + OutputDeadline;
    for (;;) {
        const auto Break = Pending.find('\n');
        if (Break != std::string::npos) {
            std::string Line = Pending.substr(0, Break);
            Pending.erase(0, Break + 1);
            return Line;
        }
        if (Ended)
            return "<end of output>";
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        pollfd Watched{Out, POLLIN, 0};
        // The remaining time is recomputed on each pass, so the deadline covers the whole call
        // rather than each read.
        if (Left.count() <= 0 || poll(&Watched, 1, static_cast<int>(Left.count())) == 0)
            return "<no line in time>";
        char Buffer[4096];
        // A read cut short by EINTR is retried; end of file or any other error marks the output as
        // ended.
        const auto Got = read(Out, Buffer, sizeof Buffer);
        if (Got > 0)
            Pending.append(Buffer, static_cast<std::size_t>(Got));
        else if (Got == 0 || errno != EINTR)
            Ended = true;
    }
}

std::vector<std::string> TSvcmanProcess::RestOfLines() {
    std::vector<std::string> Lines;
    for (auto Line = NextLine(); !Line.starts_with('<'); Line = NextLine())
        Lines.push_back(Line);
    return Lines;
}

void TSvcmanProcess::Signal(int Signal) const {
    kill(Pid, Signal);
}

int TSvcmanProcess::Wait() {
    RestOfLines();
    int Status = 0;
    // waitpid is retried when EINTR interrupts it.
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    Pid = -1;
    // A child killed by a signal is mapped the way shells do it: SIGTERM (15) gives 143.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

std::string TSvcmanProcess::Errors() const {
    std::string Text;
    char Buffer[4096];
    // Reads the blocking pipe until end of file, so it waits until every holder of the write end
    // has closed it. Called after Wait, it returns everything written.
    for (ssize_t Got; (Got = read(Err, Buffer, sizeof Buffer)) > 0;)
        Text.append(Buffer, static_cast<std::size_t>(Got));
    return Text;
}

} // namespace zz::test
