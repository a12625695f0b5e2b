/*
 * Starts, watches and ends child programs for the end-to-end tests with fork and execve, handing
 * over the environment whole. The child sets its signal mask, standard streams and passed
 * descriptor before execve, and exits with 127 when execve returns. Running reaps without blocking
 * and keeps the wait status, which Wait polls for and the destructor checks before killing.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zz::e2e {

TEnvironment CurrentEnvironment() {
    TEnvironment Environment;
    // Entries without '=' are skipped; a later duplicate name overwrites an earlier one.
    for (char** Entry = environ; *Entry; ++Entry) {
        const std::string Text(*Entry);
        const std::size_t Equals = Text.find('=');
        if (Equals != std::string::npos)
            Environment[Text.substr(0, Equals)] = Text.substr(Equals + 1);
    }
    return Environment;
}

TChildProcess::TChildProcess(const std::vector<std::string>& Arguments,
                             const TEnvironment& Environment, const std::string& OutFile,
                             const std::string& ErrFile, int PassFd, const sigset_t* Blocked) {
    std::vector<std::string> EnvText;
    for (const auto& [Name, Value] : Environment)
        EnvText.push_back(Name + "=" + Value);
    // Argv and Envp point into Arguments and EnvText and are built before the fork, so the child
    // need not allocate.
    std::vector<char*> Argv, Envp;
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    for (const std::string& Entry : EnvText)
        Envp.push_back(const_cast<char*>(Entry.c_str()));
    Envp.push_back(nullptr);
    // Taken before the fork: the child compares it with its parent after setting the death signal,
    // to catch a parent that ended in between.
    const pid_t Parent = ::getpid();

    // The child inherits the mask from its first instruction on; the test's own is restored.
    sigset_t Before;
    if (Blocked)
        ::pthread_sigmask(SIG_BLOCK, Blocked, &Before);
    ChildPid = ::fork();
    // Only the parent restores its mask; the child keeps the blocked one until it sets its own.
    if (Blocked && ChildPid != 0)
        ::pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    if (ChildPid < 0)
        throw std::runtime_error("fork failed");
    if (ChildPid == 0) {
        // Only async-signal-safe calls from here on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != Parent)
            ::_exit(127);
        sigset_t None;
        sigemptyset(&None);
        ::sigprocmask(SIG_SETMASK, Blocked ? Blocked : &None, nullptr);
        const int Null = ::open("/dev/null", O_RDONLY);
        ::dup2(Null, 0);
        if (!OutFile.empty())
            ::dup2(::open(OutFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644), 1);
        if (!ErrFile.empty())
            ::dup2(::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644), 2);
        // Clearing close-on-exec lets the descriptor survive execve.
        if (PassFd >= 0)
            ::fcntl(PassFd, F_SETFD, 0);
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
}

TChildProcess::~TChildProcess() {
    if (Running()) {
        ::kill(ChildPid, SIGKILL);
        int WaitStatus = 0;
        ::waitpid(ChildPid, &WaitStatus, 0);
    }
}

void TChildProcess::Signal(int Number) const {
    ::kill(ChildPid, Number);
}

bool TChildProcess::Running() {
    if (Status)
        return false;
    int WaitStatus = 0;
    // WNOHANG returns at once; once reaped, the status is kept, so the pid is never waited on
    // again.
    const pid_t Got = ::waitpid(ChildPid, &WaitStatus, WNOHANG);
    if (Got == ChildPid)
        Status = WaitStatus;
    return !Status;
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds Timeout) {
    WaitFor([this] { return !Running(); }, Timeout);
    return Status;
}

void PauseBriefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::string RunToEnd(const std::vector<std::string>& Arguments, const TEnvironment& Environment,
                     std::chrono::milliseconds Timeout, int* ExitStatus) {
    // The pid and a steady-clock count keep the name apart across test processes and calls.
    const std::filesystem::path Out =
        std::filesystem::temp_directory_path() /
        ("zz-e2e-out-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string Text;
    {
        // The inner scope ends Child, killing and reaping it if still running, before the output
        // file is removed.
        TChildProcess Child(Arguments, Environment, Out.string(), "/dev/null");
        const std::optional<int> Status = Child.Wait(Timeout);
        if (ExitStatus)
            *ExitStatus = Status && WIFEXITED(*Status) ? WEXITSTATUS(*Status) : -1;
        std::ifstream File(Out);
        std::stringstream Buffer;
        Buffer << File.rdbuf();
        Text = Buffer.str();
    }
    std::filesystem::remove(Out);
    return Text;
}

} // namespace zz::e2e
