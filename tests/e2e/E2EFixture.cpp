/*
 * Starts the notifier as a child process for each test and reads back what it leaves: its exit
 * status, its stderr file, its status reports on the test's notify socket and its log datagrams.
 * ExitCode and WaitUntilRunning use Notifier and Notify, so Start must come first.
 * NoSanitizerReport fails on any AddressSanitizer or runtime-check text, and on a ThreadSanitizer
 * report only when OwnRace ties it to the notifier's code.
 */
#include "E2EFixture.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace zz::e2e {

// A function-local static: it is built on the first call and destroyed at program exit, so every
// test shares one display.
TXSession& SharedSession() {
    static TXSession Session;
    return Session;
}

void TNotifierTest::Start(TNotifierFolder& Folder, bool AsService, TEnvironment Extra,
                          bool OnDisplay) {
    TEnvironment Env =
        OnDisplay ? SharedSession().Environment(Folder.Environment()) : Folder.Environment();
    if (AsService)
        Env["NOTIFY_SOCKET"] = Notify.Path();
    // Applied last, so a test's entries override both the folder's values and NOTIFY_SOCKET.
    for (auto& [Name, Value] : Extra)
        Env[Name] = Value;
    Notifier = std::make_unique<TChildProcess>(
        std::vector<std::string>{Folder.Executable()}, Env, (Folder.Path() / "stdout.txt").string(),
        (Folder.Path() / "stderr.txt").string(), -1, BlockedAtStart ? &*BlockedAtStart : nullptr);
}

int TNotifierTest::ExitCode(std::chrono::milliseconds Timeout) {
    const std::optional<int> Status = Notifier->Wait(Timeout);
    // Gives -1 when Wait yields nothing within Timeout or when the process ended by a signal; a
    // child that calls exit(3) gives 3.
    return Status && WIFEXITED(*Status) ? WEXITSTATUS(*Status) : -1;
}

std::string TNotifierTest::Errors(const TNotifierFolder& Folder) const {
    std::ifstream File(Folder.Path() / "stderr.txt");
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

void TNotifierTest::WaitUntilRunning() {
    for (;;) {
        const TReport Report = NextReport(Notify);
        ASSERT_FALSE(Report.empty()) << "the notifier never reported running";
        if (Report.at("STATUS") == "running")
            return;
    }
}

std::vector<std::string> LogEntries(TDatagramSocket& Log) {
    std::vector<std::string> Entries;
    // A zero timeout drains only the datagrams already queued and stops at the first empty read.
    while (std::optional<std::string> Entry = Log.Next(std::chrono::milliseconds(0)))
        Entries.push_back(*Entry);
    return Entries;
}

namespace {

// Whether a ThreadSanitizer report concerns the notifier's own code: whether a frame of either
// access lies in it, the standard library's inlined into it included (those frames name the
// notifier's executable as their module). Reports that lie wholly inside the libraries not built
// for ThreadSanitizer are left out by tsan.supp before they get here.
bool OwnRace(const std::string& Report) {
    std::istringstream Lines(Report);
    bool InAccess = false;
    for (std::string Line; std::getline(Lines, Line);) {
        // A line such as "Write of size 8 at ..." opens an access, and the stack frames below it
        // belong to that access.
        if (Line.find(" of size ") != std::string::npos) {
            InAccess = true;
            continue;
        }
        const bool Frame = Line.find("    #") == 0;
        if (InAccess && !Frame) {
            InAccess = false;
            continue;
        }
        if (InAccess && (Line.find(ZZ_SOURCE_DIR "/src/") != std::string::npos ||
                         Line.find("(zozuzizu+") != std::string::npos))
            return true;
    }
    return false;
}

} // namespace

bool NoSanitizerReport(const std::string& Errors) {
    if (Errors.find("AddressSanitizer") != std::string::npos ||
        Errors.find("runtime error:") != std::string::npos)
        return false;
    const std::string Mark = "WARNING: ThreadSanitizer";
    // Each report runs from one mark to the next. For the last report Next is npos, the
    // subtraction wraps to a huge count, and substr takes the rest. With marks at 0 and 500, the
    // first report is Errors.substr(0, 500).
    for (std::size_t At = Errors.find(Mark); At != std::string::npos;) {
        const std::size_t Next = Errors.find(Mark, At + Mark.size());
        if (OwnRace(Errors.substr(At, Next - At)))
            return false;
        At = Next;
    }
    return true;
}

} // namespace zz::e2e
