/*
 * Starts child processes for the tests and collects their results. RunProgram spawns a command
 * with its three standard streams on pipes, feeds it Input and drains both outputs in one poll
 * loop until they close, then reaps it. Spawn, Environment and Pointers build the argv and
 * environment arrays that posix_spawnp takes. FeedServerProcess starts the feed executable on an
 * OS-chosen loopback port, learns that port from the first line the server prints, and stops it
 * with SIGTERM. InstallTedious runs npm through RunProgram, once, under a file lock shared by
 * concurrent test processes.
 */
#include "Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zz::test {

namespace {

// Builds a null-terminated argv-style array whose entries point into the buffers of Strings, so
// Strings must stay alive and unchanged until the array has been used.
std::vector<char*> Pointers(std::vector<std::string>& Strings) {
    std::vector<char*> Out;
    for (std::string& S : Strings)
        Out.push_back(S.data());
    Out.push_back(nullptr);
    return Out;
}

// Copies the current environment minus every variable that Extra names, then appends Extra, so
// each name in Extra appears once with its new value: with PATH=/a in environ and Extra {PATH:
// /b}, only PATH=/b remains. An entry without '=' is compared by its whole text.
std::vector<std::string> Environment(const std::map<std::string, std::string>& Extra) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        const std::string Entry(*E);
        if (!Extra.contains(Entry.substr(0, Entry.find('='))))
            Env.push_back(Entry);
    }
    for (const auto& [Name, Value] : Extra)
        Env.push_back(Name + "=" + Value);
    return Env;
}

pid_t Spawn(std::vector<std::string> Args, const std::map<std::string, std::string>& Env, int In,
            int Out, int Err) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Maps the given descriptors onto the child's stdin, stdout and stderr; the pipe ends are
    // O_CLOEXEC, so only these copies survive into the child.
    posix_spawn_file_actions_adddup2(&Actions, In, 0);
    posix_spawn_file_actions_adddup2(&Actions, Out, 1);
    posix_spawn_file_actions_adddup2(&Actions, Err, 2);
    std::vector<std::string> EnvStrings = Environment(Env);
    pid_t Pid = -1;
    // The arrays from Pointers are temporaries that live until the end of this full expression,
    // which covers the posix_spawnp call that reads them.
    const int Status = posix_spawnp(&Pid, Args[0].c_str(), &Actions, nullptr, Pointers(Args).data(),
                                    Pointers(EnvStrings).data());
    posix_spawn_file_actions_destroy(&Actions);
    if (Status != 0)
        throw std::runtime_error("cannot start " + Args[0]);
    return Pid;
}

int ExitStatus(pid_t Pid) {
    int Status = 0;
    // Retries until waitpid succeeds, for example after a signal interrupts it.
    while (waitpid(Pid, &Status, 0) < 0) {
    }
    // Follows the shell convention: a normal exit gives its code, and a death by signal gives 128
    // plus the signal number, e.g. 143 for SIGTERM.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& Args, const std::string& Input,
                         const std::map<std::string, std::string>& Env) {
    int InPipe[2], OutPipe[2], ErrPipe[2];
    if (pipe2(InPipe, O_CLOEXEC) || pipe2(OutPipe, O_CLOEXEC) || pipe2(ErrPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    const pid_t Pid = Spawn(Args, Env, InPipe[0], OutPipe[1], ErrPipe[1]);
    // The parent drops the child's ends so that each output pipe reports end of file once the
    // child closes its copy.
    close(InPipe[0]), close(OutPipe[1]), close(ErrPipe[1]);
    // Without this, a child that exits before reading all of Input would make the write below
    // raise SIGPIPE and kill the test process; ignored, the write fails instead and stdin gets
    // closed.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t Written = 0;
    ProgramResult Result;
    // Outputs and input share one poll loop, so a child blocked on a full output pipe is drained
    // while input is still being written, and neither side waits on the other.
    pollfd Fds[3] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}, {InPipe[1], POLLOUT, 0}};
    // With nothing to send, the child gets end of file at once; a negative fd makes poll skip that
    // entry.
    if (Input.empty())
        close(InPipe[1]), Fds[2].fd = -1;
    // Ends only when both stdout and stderr have reached end of file or failed; stdin may finish
    // earlier or still be open.
    while (Fds[0].fd >= 0 || Fds[1].fd >= 0) {
        poll(Fds, 3, -1);
        for (int I = 0; I < 2; ++I) {
            if (Fds[I].fd < 0 || !Fds[I].revents)
                continue;
            char Buffer[65536];
            const ssize_t Got = read(Fds[I].fd, Buffer, sizeof Buffer);
            // Zero means end of file, which is also what follows POLLHUP; an error counts the same
            // and retires the stream.
            if (Got <= 0) {
                close(Fds[I].fd);
                Fds[I].fd = -1;
            } else {
                (I == 0 ? Result.Out : Result.Err).append(Buffer, static_cast<std::size_t>(Got));
            }
        }
        if (Fds[2].fd >= 0 && Fds[2].revents) {
            const ssize_t Put = write(Fds[2].fd, Input.data() + Written, Input.size() - Written);
            if (Put > 0)
                Written += static_cast<std::size_t>(Put);
            // A failed write, such as EPIPE from a child that closed its stdin, gives up the rest
            // of Input.
            if (Put <= 0 || Written == Input.size()) {
                close(Fds[2].fd);
                Fds[2].fd = -1;
            }
        }
    }
    // Still open when the child closed its outputs before taking all the input.
    if (Fds[2].fd >= 0)
        close(Fds[2].fd);
    Result.ExitCode = ExitStatus(Pid);
    return Result;
}

std::string FeedExe() {
    return ZZ_FEED_EXE;
}

FeedServerProcess::FeedServerProcess(const std::string& Database,
                                     const std::vector<std::string>& Extra) {
    // Port 0 lets the OS choose a free port; the server reports the one it got on its first stdout
    // line.
    std::vector<std::string> Args{FeedExe(), "serve", "--db", Database, "--listen", "127.0.0.1:0"};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    int OutPipe[2];
    if (pipe2(OutPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    // The server shares stdin and stderr with the test process; only its stdout goes to the pipe.
    Pid = Spawn(Args, {}, 0, OutPipe[1], 2);
    close(OutPipe[1]);
    std::string Line;
    char C = 0;
    // Reads one byte at a time so that nothing beyond the first line is consumed; end of file or
    // an error before a newline leaves a partial line.
    while (read(OutPipe[0], &C, 1) == 1 && C != '\n')
        Line += C;
    close(OutPipe[0]);
    const std::string Prefix = "listening on 127.0.0.1:";
    if (!Line.starts_with(Prefix)) {
        // The destructor does not run when a constructor throws, so the started process is stopped
        // and reaped here.
        Stop();
        throw std::runtime_error("feed server did not start: \"" + Line + "\"");
    }
    ListeningPort = std::stoi(Line.substr(Prefix.size()));
}

FeedServerProcess::~FeedServerProcess() {
    Stop();
}

int FeedServerProcess::Stop() {
    // Pid becomes -1 once stopped, so repeated calls, and the destructor after an explicit Stop,
    // send no second signal.
    if (Pid < 0)
        return -1;
    kill(Pid, SIGTERM);
    // Blocks until the server exits; the result is its exit code, or 128 plus the signal number.
    const int Status = ExitStatus(Pid);
    Pid = -1;
    return Status;
}

// Installs tedious 18 into the build tree once; several test processes may race for it.
std::optional<std::string> InstallTedious() {
    const std::filesystem::path Dir = ZZ_FEED_NPM_DIR;
    std::filesystem::create_directories(Dir);
    // The flock on this file serializes the processes; whichever comes second finds package.json
    // already present and skips npm.
    const int Lock = open((Dir / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    flock(Lock, LOCK_EX);
    std::optional<std::string> Error;
    if (!std::filesystem::exists(Dir / "node_modules" / "tedious" / "package.json")) {
        try {
            // If npm is missing, Spawn throws and the catch below records the message; a nonzero
            // exit reports npm's stderr.
            const auto Result = RunProgram(
                {"npm", "install", "--prefix", Dir.string(), "--no-audit", "--no-fund",
                 "--loglevel=error", "--fetch-retries=1", "--fetch-timeout=30000", "tedious@18"});
            if (Result.ExitCode != 0)
                Error = Result.Err;
        } catch (const std::exception& NoNpm) {
            Error = NoNpm.what();
        }
    }
    // Closing the descriptor releases the flock.
    close(Lock);
    return Error;
}

} // namespace zz::test
