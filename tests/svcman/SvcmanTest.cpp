/*
 * Runs svcman as a child process through TSvcmanProcess and checks its stdout lines, its exit
 * status and its stderr. Most tests run the notify child under it, passing that child's steps
 * after "--" through ChildRun. Each datagram the service sends is expected as one line of
 * newline-separated assignments joined by spaces, and the service's end as "exited N". Two
 * parameterised suites cover forwarded signals and refused arguments, and SvcmanFolder gives a
 * test a temporary folder of its own. Every test reads stdout to its end with RestOfLines or
 * NextLine before it calls Wait, as the header requires.
 */
#include "SvcmanProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace zz::test;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// svcman's arguments that run the notify child with Steps.
std::vector<std::string> ChildRun(const std::vector<std::string>& Steps) {
    // "--" ends svcman's own options; without it the program is refused ("unknown argument true"
    // in FailureCases). For example, ChildRun({"exit=0"}) gives {"--", NotifyChildExe(),
    // "exit=0"}.
    std::vector<std::string> Args{"--", NotifyChildExe()};
    Args.insert(Args.end(), Steps.begin(), Steps.end());
    return Args;
}

// Datagram is the raw payload and Line the single stdout line expected for it: its assignments
// joined by one space, empty lines from leading, trailing or doubled newlines dropped, and spaces
// inside a value such as "two words" kept.
struct ReportCase {
    const char* Datagram;
    const char* Line;
};

// One datagram each, in this order, from one service.
const ReportCase ReportCases[] = {
    {"STATUS=running\nREADY=1\nX_STATE=4\nX_CHECKPOINT=0\nX_ACCEPT=7\nX_WAITHINT=5000",
     "STATUS=running READY=1 X_STATE=4 X_CHECKPOINT=0 X_ACCEPT=7 X_WAITHINT=5000"},
    {"READY=1\n", "READY=1"},
    {"STATUS=two words\n\nX_STATE=1\n", "STATUS=two words X_STATE=1"},
    {"\nSTOPPING=1", "STOPPING=1"},
};

// Sent goes to svcman and Received is the number the service reports in X_SIGNAL. Only SIGINT
// differs, because it reaches the service as SIGTERM.
struct SignalCase {
    const char* Name;
    int Sent;
    int Received;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter in
// failure messages, so a failing case shows its Name and not raw bytes.
void PrintTo(const SignalCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Each Name also becomes the test name suffix through the instantiation's name generator, so names
// must be unique and made only of letters, digits and underscores.
const SignalCase SignalCases[] = {
    {"CtrlCIsAStop", SIGINT, SIGTERM}, {"Term", SIGTERM, SIGTERM}, {"Usr1", SIGUSR1, SIGUSR1},
    {"Usr2", SIGUSR2, SIGUSR2},        {"Hup", SIGHUP, SIGHUP},    {"Pwr", SIGPWR, SIGPWR},
};

class SvcmanSignal : public testing::TestWithParam<SignalCase> {};

// ExitCode is compared with Wait(), and Error is a substring searched for in stderr. The cases
// below expect 2 for bad usage, 127 for a program that cannot start and 1 for a socket that cannot
// be bound.
struct FailureCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    const char* Error;
};

void PrintTo(const FailureCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// NoArguments passes an empty vector, so svcman gets no arguments at all, while NoProgram gives
// "--" with nothing after it. Both must print the same message.
const FailureCase FailureCases[] = {
    {"NoArguments", {}, 2, "no program given after --"},
    {"NoProgram", {"--"}, 2, "no program given after --"},
    {"ProgramWithoutDashes", {"true"}, 2, "unknown argument true"},
    {"SocketWithoutPath", {"--socket"}, 2, "--socket needs a path"},
    {"SocketTwice", {"--socket", "a", "--socket", "b", "--", "true"}, 2, "--socket is given twice"},
    {"ProgramMissing",
     {"--", "/nonexistent/zz-program"},
     127,
     "cannot start /nonexistent/zz-program"},
    {"SocketFolderMissing",
     {"--socket", "/nonexistent/zz/notify", "--", "true"},
     1,
     "cannot bind /nonexistent/zz/notify"},
};

class SvcmanFailure : public testing::TestWithParam<FailureCase> {};

// A folder of the test's own, removed afterwards.
class SvcmanFolder : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place in Pattern's buffer and creates the folder, so Pattern
    // already holds the created name. If creation fails, the ASSERT ends the test before it runs.
    void SetUp() override {
        std::string Pattern = (fs::temp_directory_path() / "zz-svcman-XXXXXX").string();
        ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
        Folder = Pattern;
    }
    // remove_all also deletes anything a failed test left behind in the folder.
    void TearDown() override { fs::remove_all(Folder); }

    fs::path Folder;
};

// Whether process Pid comes to the state letter of /proc/PID/stat ('T' stopped, 'Z' ended and
// not yet reaped), polled until a deadline that guards against a hang only.
bool ReachesState(pid_t Pid, char State) {
    // The deadline only bounds a hang. Normally the loop returns at the first read that shows the
    // state.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < Deadline) {
        // The file is reopened on each poll because /proc content is produced when it is read. If
        // the process is gone, the open fails, Line stays empty, rfind gives npos, and polling
        // goes on until the deadline.
        std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
        std::string Line;
        std::getline(Stat, Line);
        // The command name in parentheses may itself contain ')' or spaces, so the last ')' is
        // used. The state letter follows it after one space: in "1234 (a b) T 1", ')' is at index
        // 9 and 'T' at 11.
        const auto NameEnd = Line.rfind(')');
        if (NameEnd != std::string::npos && NameEnd + 2 < Line.size() && Line[NameEnd + 2] == State)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Returns the text after "Variable=", or the whole line in angle brackets when the line does not
// start with it, so a failing assertion shows what came instead. For example, ValueOf("X_PID=42",
// "X_PID") gives "42".
std::string ValueOf(const std::string& Line, const std::string& Variable) {
    return Line.starts_with(Variable + "=") ? Line.substr(Variable.size() + 1) : "<" + Line + ">";
}

} // namespace

// Steps and Expected are filled in lockstep, so the i-th send step pairs with the i-th expected
// line, and the final exit=0 adds "exited 0".
TEST(Svcman, PrintsEachDatagramOnOneLineThenTheExit) {
    std::vector<std::string> Steps;
    Lines Expected;
    for (const auto& Case : ReportCases) {
        // Each datagram, newlines included, travels as one argument after the "send=" prefix.
        Steps.push_back(std::string("send=") + Case.Datagram);
        Expected.push_back(Case.Line);
    }
    Steps.push_back("exit=0");
    Expected.push_back("exited 0");
    TSvcmanProcess Svcman(ChildRun(Steps));
    EXPECT_EQ(Svcman.RestOfLines(), Expected);
    EXPECT_EQ(Svcman.Wait(), 0);
}

TEST(Svcman, ExitsWithTheServicesStatus) {
    // 255 is the largest exit status a process can report, and 3 is an ordinary one. Each
    // iteration starts and ends its own svcman.
    for (const int Status : {0, 3, 255}) {
        TSvcmanProcess Svcman(ChildRun({"exit=" + std::to_string(Status)}));
        EXPECT_EQ(Svcman.RestOfLines(), Lines{"exited " + std::to_string(Status)});
        EXPECT_EQ(Svcman.Wait(), Status);
    }
}

TEST(Svcman, ReportsQueuedWhenTheServiceEndsAreAllPrinted) {
    TSvcmanProcess Svcman(ChildRun({"send-pid", "await-signal", "burst=3", "exit=5"}));
    const auto Child = ValueOf(Svcman.NextLine(), "X_PID");
    // A pid is all digits, while a line that did not start with X_PID comes back in angle brackets
    // and fails here before std::stoi sees it.
    ASSERT_EQ(Child.find_first_not_of("0123456789"), std::string::npos) << Child;
    // The manager is held while the service reports and ends, so that it finds the end and the
    // reports waiting together.
    Svcman.Signal(SIGSTOP);
    // The wait makes sure SIGSTOP has taken effect before the service is released. Otherwise
    // svcman could still read the reports one at a time.
    ASSERT_TRUE(ReachesState(Svcman.Id(), 'T'));
    // The signal goes straight to the service, not through svcman, so the service's await-signal
    // step ends while svcman stays stopped.
    kill(std::stoi(Child), SIGUSR1);
    // 'Z' means the service has ended but the stopped svcman has not reaped it, so at SIGCONT the
    // three reports and the end are all waiting at once.
    ASSERT_TRUE(ReachesState(std::stoi(Child), 'Z'));
    Svcman.Signal(SIGCONT);
    // All three X_SEQ lines must come before "exited 5": the queued datagrams are printed before
    // the exit is reported.
    EXPECT_EQ(Svcman.RestOfLines(), (Lines{"X_SIGNAL=" + std::to_string(SIGUSR1), "X_SEQ=1",
                                           "X_SEQ=2", "X_SEQ=3", "exited 5"}));
    EXPECT_EQ(Svcman.Wait(), 5);
}

TEST(Svcman, ManyReportsArriveWholeAndInOrder) {
    // 300 datagrams are sent in one burst; the expected list checks that none is lost, merged or
    // reordered.
    constexpr int Count = 300;
    TSvcmanProcess Svcman(ChildRun({"burst=" + std::to_string(Count), "exit=5"}));
    Lines Expected;
    for (int N = 1; N <= Count; ++N)
        Expected.push_back("X_SEQ=" + std::to_string(N));
    Expected.push_back("exited 5");
    EXPECT_EQ(Svcman.RestOfLines(), Expected);
    EXPECT_EQ(Svcman.Wait(), 5);
}

// In "send=READY=1" the step name ends at the first '='. Waiting for that READY line at 224 makes
// sure the signal is sent only once the service is running and waiting.
TEST_P(SvcmanSignal, IsPassedOnToTheService) {
    TSvcmanProcess Svcman(ChildRun({"send=READY=1", "await-signal", "exit=0"}));
    ASSERT_EQ(Svcman.NextLine(), "READY=1");
    Svcman.Signal(GetParam().Sent);
    EXPECT_EQ(Svcman.NextLine(), "X_SIGNAL=" + std::to_string(GetParam().Received));
    EXPECT_EQ(Svcman.RestOfLines(), Lines{"exited 0"});
    EXPECT_EQ(Svcman.Wait(), 0);
}

// The generated names look like Cases/SvcmanSignal.IsPassedOnToTheService/Term.
INSTANTIATE_TEST_SUITE_P(Cases, SvcmanSignal, testing::ValuesIn(SignalCases),
                         [](const testing::TestParamInfo<SignalCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(Svcman, CtrlCEndsAnOrdinaryServiceWithSigterm) {
    // No exit step follows "unblock", so only the signal ends the service.
    TSvcmanProcess Svcman(ChildRun({"send-start", "unblock"}));
    // In a group of its own, Ctrl+C in a terminal reaches the service only as the SIGTERM; and
    // the manager's blocked signals are not passed on.
    ASSERT_EQ(Svcman.NextLine(), "X_OWN_GROUP=1 X_BLOCKED=0");
    Svcman.Signal(SIGINT);
    // The header's convention of 128 plus the signal number gives 128 + 15 for SIGTERM on Linux.
    EXPECT_EQ(Svcman.RestOfLines(), Lines{"exited " + std::to_string(128 + SIGTERM)});
    EXPECT_EQ(Svcman.Wait(), 128 + SIGTERM);
}

TEST(Svcman, PrivateSocketIsAbsoluteAndRemovedAfterwards) {
    TSvcmanProcess Svcman(ChildRun({"send-env", "exit=0"}));
    // The send-env step reports NOTIFY_SOCKET, the socket path the service was given.
    const auto Path = ValueOf(Svcman.NextLine(), "NOTIFY_SOCKET");
    EXPECT_TRUE(Path.starts_with('/')) << Path;
    EXPECT_EQ(Svcman.RestOfLines(), Lines{"exited 0"});
    EXPECT_EQ(Svcman.Wait(), 0);
    // Not only the socket but its parent folder must be gone, so the private socket sits in a
    // folder of its own that is removed with it.
    EXPECT_FALSE(fs::exists(fs::path(Path).parent_path())) << Path;
}

TEST_F(SvcmanFolder, GivenSocketPathIsMadeAbsoluteAndRemovedAfterwards) {
    // The relative "given.sock" is resolved against the working folder, giving Folder/given.sock
    // as the expected absolute path.
    TSvcmanProcess Svcman({"--socket", "given.sock", "--", NotifyChildExe(), "send-env", "exit=0"},
                          Folder.string());
    EXPECT_EQ(Svcman.NextLine(), "NOTIFY_SOCKET=" + (Folder / "given.sock").string());
    EXPECT_EQ(Svcman.RestOfLines(), Lines{"exited 0"});
    EXPECT_EQ(Svcman.Wait(), 0);
    // An empty folder shows that the socket file was removed and nothing else was left.
    EXPECT_TRUE(fs::is_empty(Folder));
}

TEST_F(SvcmanFolder, AnExistingFileAtTheSocketPathIsLeftAlone) {
    const auto Taken = (Folder / "taken").string();
    // A FIFO takes the socket path. The ASSERT stops the test if it cannot be made, since the rest
    // would then prove nothing.
    ASSERT_EQ(mkfifo(Taken.c_str(), 0600), 0);
    TSvcmanProcess Svcman({"--socket", Taken, "--", NotifyChildExe(), "exit=0"});
    // Binding fails before anything runs, so there are no stdout lines. The expected exit code 1
    // matches SocketFolderMissing.
    EXPECT_EQ(Svcman.RestOfLines(), Lines{});
    EXPECT_EQ(Svcman.Wait(), 1);
    EXPECT_NE(Svcman.Errors().find("cannot bind " + Taken), std::string::npos);
    // The FIFO must still exist: svcman must not delete a file it did not create in order to bind.
    EXPECT_TRUE(fs::is_fifo(Taken));
}

TEST_P(SvcmanFailure, ExitsWithAMessageAndRunsNothing) {
    const auto& Case = GetParam();
    TSvcmanProcess Svcman(Case.Args);
    // An empty stdout means no "exited" line, so no service was reported as run, even for
    // ProgramMissing.
    EXPECT_EQ(Svcman.RestOfLines(), Lines{});
    EXPECT_EQ(Svcman.Wait(), Case.ExitCode);
    EXPECT_NE(Svcman.Errors().find(Case.Error), std::string::npos) << Svcman.Errors();
}

INSTANTIATE_TEST_SUITE_P(Cases, SvcmanFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// systemd's own client, where installed, finds the socket and is understood.
TEST(Svcman, SystemdNotifyIsUnderstood) {
    // std::system runs the command through the shell. "command -v" exits nonzero when the tool is
    // not found, and its output is discarded.
    if (std::system("command -v systemd-notify >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-notify is not installed";
    TSvcmanProcess Svcman({"--", "systemd-notify", "--ready", "--status=checking", "X_STATE=4"});
    // The socket is found through the NOTIFY_SOCKET that svcman sets for the service.
    EXPECT_EQ(Svcman.NextLine(), "READY=1 STATUS=checking X_STATE=4");
    const auto Rest = Svcman.RestOfLines();
    // Only the last line is fixed, so any further lines before it are allowed.
    ASSERT_FALSE(Rest.empty());
    EXPECT_EQ(Rest.back(), "exited 0");
    EXPECT_EQ(Svcman.Wait(), 0);
}
