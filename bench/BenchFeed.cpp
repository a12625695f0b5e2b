/*
 * Runs the feed program for the benchmark. The constructor makes a temporary folder and
 * initialises a database there. AddDay fills it through one child run per alert, and Serve forks
 * the server and reads its port from the first line it prints. Stop, or the destructor, ends the
 * server and reaps it. The destructor then removes the folder, so it must come after every use of
 * Folder().
 */
#include "BenchFeed.h"

#include "AlertTitles.h"
#include "ProcessFigures.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace zz {

namespace {

// The path is fixed when the program is built.
const std::string FeedProgram = ZZ_FEED_EXE;

// Reads one byte at a time so that nothing after the newline is taken from the pipe. On end of
// file or a read error it returns whatever it has read so far.
std::string FirstLine(int Fd) {
    std::string Line;
    char Char = 0;
    while (read(Fd, &Char, 1) == 1 && Char != '\n')
        Line += Char;
    return Line;
}

} // namespace

TBenchFeed::TBenchFeed() {
    std::string Pattern = (fs::temp_directory_path() / "zz-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why Pattern has to be a writable string.
    if (mkdtemp(Pattern.data()) == nullptr)
        throw std::runtime_error(std::string("no temporary folder: ") + std::strerror(errno));
    Dir = Pattern;
    Database = Dir + "/alerts.db";
    Run({"init", "--db", Database});
}

TBenchFeed::~TBenchFeed() {
    if (Pid > 0) {
        // WaitChild can throw, and a destructor must not let that escape.
        try {
            Stop();
        } catch (const std::exception&) {
            // Nothing left to wait for.
        }
    }
    if (Output >= 0)
        close(Output);
    std::error_code Ignored;
    fs::remove_all(Dir, Ignored);
}

void TBenchFeed::Run(std::vector<std::string> Arguments) const {
    Arguments.insert(Arguments.begin(), FeedProgram);
    // An empty Stderr leaves the child writing to the benchmark's own stderr. Arguments[1] is the
    // subcommand, since the program path was put in front.
    if (RunChild(Arguments, {.Stderr = ""}).ExitCode != 0)
        throw std::runtime_error("zozuzizu-feed " + Arguments[1] + " failed");
}

void TBenchFeed::AddDay(std::size_t Updates, std::size_t Viruses) {
    // Severity runs 1, 2, 3, 4 and then starts over, so i = 5 gives 2.
    for (std::size_t i = 0; i < Updates; ++i)
        Run({"add-update", "--db", Database, "--title", UpdateTitle(i), "--alert",
             std::to_string(1 + i % 4), "--os", "9,10"});
    for (std::size_t i = 0; i < Viruses; ++i)
        Run({"add-virus", "--db", Database, "--title", VirusTitle(i), "--alert",
             std::to_string(1 + i % 4)});
}

void TBenchFeed::Serve() {
    std::vector<std::string> Arguments{FeedProgram, "serve",    "--db",
                                       Database,    "--listen", "127.0.0.1:0"};
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    int Pipe[2];
    // O_CLOEXEC keeps both pipe ends out of the server after execv. Its stdout stays open anyway,
    // because a descriptor made by dup2 does not inherit the flag.
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t Parent = getpid();
    Pid = fork();
    if (Pid == 0) {
        // The server goes with the benchmark, also when that one is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Comparing with the parent's pid catches a parent that died before prctl took effect,
        // when the death signal would never come.
        if (getppid() != Parent || dup2(Pipe[1], STDOUT_FILENO) < 0)
            _exit(127);
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    // With the write end closed here, the server exiting early gives FirstLine an end of file
    // instead of blocking forever.
    close(Pipe[1]);
    if (Pid < 0) {
        close(Pipe[0]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    // Kept open: the server must never write into a closed pipe.
    Output = Pipe[0];
    const std::string Line = FirstLine(Output);
    constexpr std::string_view Prefix = "listening on 127.0.0.1:";
    if (!Line.starts_with(Prefix))
        throw std::runtime_error("zozuzizu-feed serve did not start: \"" + Line + "\"");
    ServedPort = static_cast<std::uint16_t>(std::stoi(Line.substr(Prefix.size())));
    // The last argument, 1, overwrites any TDSPORT already set.
    setenv("TDSPORT", std::to_string(ServedPort).c_str(), 1);
}

long TBenchFeed::PeakMemoryKiB() const {
    return ProcessMemory(Pid).PeakKiB;
}

TChildResult TBenchFeed::Stop() {
    kill(Pid, SIGTERM);
    const TChildResult Result = WaitChild(Pid);
    // Resetting Pid stops the destructor from signalling and waiting a second time.
    Pid = -1;
    return Result;
}

} // namespace zz
