#include "E2EFixture.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace zz::e2e {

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
    for (auto& [Name, Value] : Extra)
        Env[Name] = Value;
    Notifier = std::make_unique<TChildProcess>(std::vector<std::string>{Folder.Executable()}, Env,
                                               (Folder.Path() / "stdout.txt").string(),
                                               (Folder.Path() / "stderr.txt").string());
}

int TNotifierTest::ExitCode(std::chrono::milliseconds Timeout) {
    const std::optional<int> Status = Notifier->Wait(Timeout);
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
    while (std::optional<std::string> Entry = Log.Next(std::chrono::milliseconds(0)))
        Entries.push_back(*Entry);
    return Entries;
}

bool NoSanitizerReport(const std::string& Errors) {
    return Errors.find("Sanitizer") == std::string::npos &&
           Errors.find("runtime error:") == std::string::npos;
}

} // namespace zz::e2e
