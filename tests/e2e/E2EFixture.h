// What every end-to-end test of the notifier shares: one X server with a tray host for the
// test program, the notifier's folder, and starting the notifier there.
#pragma once

#include "ChildProcess.h"
#include "DatagramSocket.h"
#include "NotifierFolder.h"
#include "ServiceReports.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace zz::e2e {

// The X server and tray host, started at first use and ended with the test program.
TXSession& SharedSession();

class TNotifierTest : public testing::Test {
protected:
    // Starts the notifier on the shared display (or with no display at all); with AsService,
    // under the test's notify socket.
    void Start(TNotifierFolder& Folder, bool AsService, TEnvironment Extra = {},
               bool OnDisplay = true);
    // Waits for the notifier's end and returns its exit code (-1: killed or still running).
    int ExitCode(std::chrono::milliseconds Timeout = std::chrono::seconds(30));
    // What the notifier wrote to stderr.
    std::string Errors(const TNotifierFolder& Folder) const;
    // Skips the reports up to and including "running".
    void WaitUntilRunning();

    TDatagramSocket Notify;
    std::unique_ptr<TChildProcess> Notifier;
    // The notifier's signal mask at its start, when a test sets one.
    std::optional<sigset_t> BlockedAtStart;
};

// Whole-datagram text of the entries the notifier logged so far.
std::vector<std::string> LogEntries(TDatagramSocket& Log);

// True when no sanitizer or runtime check complained in Errors about the notifier's own code.
bool NoSanitizerReport(const std::string& Errors);

} // namespace zz::e2e
