// Running the real programs of these tests: zozuzizu-feed, tsql, node, npm.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zz::test {

struct ProgramResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs Args[0] (looked up in PATH) with Input on stdin and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& Args, const std::string& Input = "",
                         const std::map<std::string, std::string>& Env = {});

// Installs tedious 18 into the build tree once; several test processes may race for it.
// Returns why it could not.
std::optional<std::string> InstallTedious();

// Path of the zozuzizu-feed executable under test.
std::string FeedExe();

// A zozuzizu-feed server on a free loopback port, stopped with SIGTERM at the end.
class FeedServerProcess {
public:
    FeedServerProcess(const std::string& Database, const std::vector<std::string>& Extra = {});
    ~FeedServerProcess();
    FeedServerProcess(const FeedServerProcess&) = delete;
    FeedServerProcess& operator=(const FeedServerProcess&) = delete;

    int Port() const { return ListeningPort; }
    pid_t Id() const { return Pid; }
    // Sends SIGTERM and returns the exit status.
    int Stop();

private:
    pid_t Pid = -1;
    int ListeningPort = 0;
};

} // namespace zz::test
