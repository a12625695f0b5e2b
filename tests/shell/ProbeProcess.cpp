/*
 * Starts the service probe as a child with posix_spawn. Its environment is the parent's merged
 * with overrides, stdin is a pipe the test writes, and stdout and stderr go to files that Out and
 * Err read back whole. Wait bounds the wait with a process file descriptor and kills a child that
 * overruns. The destructor kills and reaps a child never waited for. Child is -1 whenever there is
 * no process left to reap.
 */
#include "ProbeProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zz::test {

namespace {

// Only a guard against a hanging probe; a passing test never waits this long.
constexpr int PatienceMs = 30000;

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

} // namespace

TProbeProcess::TProbeProcess(const std::filesystem::path& Folder,
                             const std::vector<std::string>& Arguments,
                             const std::map<std::string, std::optional<std::string>>& Env)
    : OutFile(Folder / "probe.out"), ErrFile(Folder / "probe.err") {
    // A map removes duplicate names and sorts them; entries without '=' are skipped.
    std::map<std::string, std::string> Variables;
    for (char** Entry = environ; *Entry; ++Entry) {
        const std::string Text = *Entry;
        const std::size_t Equals = Text.find('=');
        if (Equals != std::string::npos)
            Variables[Text.substr(0, Equals)] = Text.substr(Equals + 1);
    }
    // An override with a value replaces the variable, and one without a value unsets it.
    for (const auto& [Name, Value] : Env)
        if (Value)
            Variables[Name] = *Value;
        else
            Variables.erase(Name);
    std::vector<std::string> EnvText;
    for (const auto& [Name, Value] : Variables)
        EnvText.push_back(Name + "=" + Value);
    // The pointers point into EnvText's strings, which are complete before this and stay alive
    // until posix_spawn returns.
    std::vector<char*> EnvPointers;
    for (std::string& Text : EnvText)
        EnvPointers.push_back(Text.data());
    EnvPointers.push_back(nullptr);

    // The probe's path is both argv[0] and the program spawned; posix_spawn does not search PATH.
    std::vector<std::string> Words = {ZZ_SERVICE_PROBE_EXE};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> ArgPointers;
    for (std::string& Word : Words)
        ArgPointers.push_back(Word.data());
    ArgPointers.push_back(nullptr);

    int Pipe[2];
    // Close-on-exec keeps the write end out of the child, else its stdin would never reach end of
    // file. dup2 onto stdin gives a copy of the read end without that flag.
    if (::pipe2(Pipe, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_adddup2(&Files, Pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&Files, STDOUT_FILENO, OutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Files, STDERR_FILENO, ErrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int Spawned = posix_spawn(&Child, ArgPointers[0], &Files, nullptr, ArgPointers.data(),
                                    EnvPointers.data());
    posix_spawn_file_actions_destroy(&Files);
    ::close(Pipe[0]);
    // The parent keeps only the write end, for WriteInput.
    Input = Pipe[1];
    if (Spawned != 0) {
        Child = -1;
        throw std::system_error(Spawned, std::generic_category(), "posix_spawn");
    }
}

TProbeProcess::~TProbeProcess() {
    if (Child > 0) {
        ::kill(Child, SIGKILL);
        ::waitpid(Child, nullptr, 0);
    }
    ::close(Input);
}

void TProbeProcess::Signal(int Number) const {
    ::kill(Child, Number);
}

void TProbeProcess::WriteInput(const std::string& Text) const {
    // A short write counts as a failure just like an error.
    if (::write(Input, Text.data(), Text.size()) != static_cast<ssize_t>(Text.size()))
        throw std::system_error(errno, std::generic_category(), "write");
}

int TProbeProcess::Wait() {
    // The pidfd becomes readable when the child ends. If it cannot be opened or 30 s pass, the
    // child is killed, so the following waitpid cannot hang.
    const int Handle = static_cast<int>(::syscall(SYS_pidfd_open, Child, 0));
    pollfd Ended{Handle, POLLIN, 0};
    if (Handle < 0 || ::poll(&Ended, 1, PatienceMs) <= 0)
        ::kill(Child, SIGKILL);
    if (Handle >= 0)
        ::close(Handle);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    // Child is reset so the destructor does not kill or reap a process already reaped.
    Child = -1;
    // A child ended by a signal, including this kill, gives -1.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string TProbeProcess::Out() const {
    // Reads the file as it is now, so output written so far is returned even while the probe runs.
    return ReadFile(OutFile);
}

std::string TProbeProcess::Err() const {
    return ReadFile(ErrFile);
}

} // namespace zz::test
