/*
 * Runs the service probe executable as a child process and checks it from outside: its notify
 * datagrams after each control signal or stdin command, its log-socket entries, and the boxes it
 * prints for install and uninstall runs. Environment points PATH, the XDG config and data folders
 * and the log at a per-test temporary folder, whose bin holds a systemctl script. ReportsUntil
 * reads datagrams up to an expected last state, so each test waits for the start sequence before
 * it sends anything.
 */
#include "LogSocket.h"
#include "ProbeProcess.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace zz;
using namespace zz::test;
namespace fs = std::filesystem;

namespace {

// The probe under a stand-in for the service manager: a notify socket the test reads, a log
// socket for the host's entries and a user config folder of its own.
class ServiceHostProbe : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Dir.Path() / "bin");
        const fs::path Systemctl = Dir.Path() / "bin" / "systemctl";
        // The script does nothing and exits 0, so every systemctl call the probe makes succeeds;
        // owner_all on the next line makes it executable.
        std::ofstream(Systemctl) << "#!/bin/sh\nexit 0\n";
        fs::permissions(Systemctl, fs::perms::owner_all);
    }

    std::map<std::string, std::optional<std::string>>
    Environment(std::optional<std::string> NotifySocket) {
        // PATH holds only the temporary bin folder, so the script is the only systemctl the probe
        // can find; the offscreen Qt platform lets it run without a display.
        return {{"NOTIFY_SOCKET", NotifySocket},
                {"ZZ_PROBE_LOG", Log.Path()},
                {"XDG_CONFIG_HOME", (Dir.Path() / "config").string()},
                {"XDG_DATA_HOME", (Dir.Path() / "data").string()},
                {"PATH", (Dir.Path() / "bin").string()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }

    // The "state/check point" of each datagram until one with State; empty on a silence.
    std::vector<std::string> ReportsUntil(TNotifySocket& Socket, const std::string& Last) {
        std::vector<std::string> States;
        // Stops on the datagram whose state equals Last, or early when Next yields nothing; the
        // partial list then fails the caller's comparison and shows what did arrive.
        while (States.empty() || States.back() != Last) {
            const std::optional<std::string> Datagram = Socket.Next();
            if (!Datagram)
                break;
            States.push_back(StateOf(*Datagram));
        }
        return States;
    }

    // The probe's output of one install or uninstall run.
    std::string RunRegistration(const std::vector<std::string>& Arguments) {
        TProbeProcess Probe(Dir.Path(), Arguments, Environment(std::nullopt));
        EXPECT_EQ(Probe.Wait(), 0);
        return Probe.Out();
    }

    TTempDir Dir;
    TLogSocket Log;
};

} // namespace

TEST_F(ServiceHostProbe, RunsUnderTheManagerAndAnswersEachControlSignal) {
    TNotifySocket Socket((Dir.Path() / "notify").string());
    TProbeProcess Probe(Dir.Path(), {}, Environment(Socket.Address()));
    // A start reports start pending twice, check point 0 then 1, then running; ASSERT because
    // every later signal needs a running probe.
    ASSERT_EQ(ReportsUntil(Socket, "4/0"), (std::vector<std::string>{"2/0", "2/1", "4/0"}));
    Probe.Signal(SIGUSR1);
    EXPECT_EQ(ReportsUntil(Socket, "7/0"), (std::vector<std::string>{"6/0", "7/0"}));
    Probe.Signal(SIGHUP);
    // SIGHUP only makes the probe report its current state again, which is still paused.
    EXPECT_EQ(ReportsUntil(Socket, "7/0"), (std::vector<std::string>{"7/0"}));
    Probe.Signal(SIGUSR2);
    EXPECT_EQ(ReportsUntil(Socket, "4/0"), (std::vector<std::string>{"5/0", "4/0"}));
    Probe.Signal(SIGTERM);
    EXPECT_EQ(ReportsUntil(Socket, "1/0"), (std::vector<std::string>{"3/0", "1/0"}));
    EXPECT_EQ(Probe.Wait(), 0);
    EXPECT_EQ(Log.Next(), std::nullopt);
    EXPECT_EQ(Probe.Out(), "");
}

TEST_F(ServiceHostProbe, ShutdownSignalOnAnAbstractSocket) {
    // The leading @ names an abstract socket; the test's pid keeps the name unique to this run.
    TNotifySocket Socket("@zz-probe-" + std::to_string(::getpid()));
    // Neither argument is a whole switch, so the probe runs as a service rather than installing.
    TProbeProcess Probe(Dir.Path(), {"/installnow", "install"}, Environment(Socket.Address()));
    ASSERT_EQ(ReportsUntil(Socket, "4/0"), (std::vector<std::string>{"2/0", "2/1", "4/0"}));
    Probe.Signal(SIGPWR);
    EXPECT_EQ(ReportsUntil(Socket, "1/0"), (std::vector<std::string>{"3/0", "1/0"}));
    EXPECT_EQ(Probe.Wait(), 0);
}

TEST_F(ServiceHostProbe, StopCommandReportsStoppedWithoutStopPendingAndEnds) {
    TNotifySocket Socket((Dir.Path() / "notify").string());
    TProbeProcess Probe(Dir.Path(), {}, Environment(Socket.Address()));
    ASSERT_EQ(ReportsUntil(Socket, "4/0"), (std::vector<std::string>{"2/0", "2/1", "4/0"}));
    // The stop command on standard input reports stopped at once, with no stop pending before it.
    Probe.WriteInput("stop\n");
    EXPECT_EQ(ReportsUntil(Socket, "1/0"), (std::vector<std::string>{"1/0"}));
    EXPECT_EQ(Probe.Wait(), 0);
    EXPECT_EQ(Socket.Queued(), std::nullopt);
    EXPECT_EQ(Log.Next(), std::nullopt);
}

TEST_F(ServiceHostProbe, StartOutsideTheManagerLogsTheConnectErrorAndEnds) {
    TProbeProcess Probe(Dir.Path(), {}, Environment(std::nullopt));
    const pid_t Pid = Probe.Pid();
    EXPECT_EQ(Probe.Wait(), 0);
    EXPECT_EQ(Log.Next(), "<11>STAMP zozuzizu-service-probe[" + std::to_string(Pid) +
                              "]: The service process could not connect to the service "
                              "controller.");
    EXPECT_EQ(Log.Next(), std::nullopt);
    // Standard error names the systemctl --user start command for the unit, and the whole stream
    // is printed if the check fails.
    EXPECT_NE(Probe.Err().find("systemctl --user start TavrinService"), std::string::npos)
        << Probe.Err();
    EXPECT_EQ(Probe.Out(), "");
}

TEST_F(ServiceHostProbe, InstallAndUninstallRunsShowTheirBoxes) {
    const std::string Failed = "Error|Service \"Velantis Zozuzizu\" failed to ";
    // Each box is one output line: caption, text, then 1 for an error or 0 otherwise, separated by
    // |.
    EXPECT_EQ(RunRegistration({"/INSTALL"}), "Information|Service installed successfully|0\n");
    const fs::path Unit = Dir.Path() / "config" / "systemd" / "user" / "TavrinService.service";
    std::ifstream UnitFile(Unit);
    std::ostringstream UnitText;
    UnitText << UnitFile.rdbuf();
    EXPECT_NE(UnitText.str().find("\nExecStart=" ZZ_SERVICE_PROBE_EXE "\n"), std::string::npos)
        << UnitText.str();
    // The second install finds the unit and fails with code 1073; /silent does not hide an error
    // box.
    EXPECT_EQ(RunRegistration({"-install", "/silent"}),
              Failed + "install with error: \"System Error.  Code: 1073.\r\nThe specified "
                       "service already exists.\"|1\n");
    EXPECT_EQ(RunRegistration({"-Uninstall", "-SILENT"}), "");
    EXPECT_EQ(RunRegistration({"/uninstall"}),
              Failed + "uninstall with error: \"System Error.  Code: 1060.\r\nThe specified "
                       "service does not exist as an installed service.\"|1\n");
    EXPECT_EQ(RunRegistration({"/install", "/silent"}), "");
    EXPECT_TRUE(fs::exists(Unit));
    EXPECT_EQ(Log.Next(), std::nullopt);
}

TEST_F(ServiceHostProbe, UnitFolderThatCannotBeMadeEndsTheRunWithTheSystemError) {
    std::ofstream(Dir.Path() / "file") << "a file, not a folder";
    auto Env = Environment(std::nullopt);
    // A regular file sits where the config folder's parent should be, so the unit folder cannot be
    // created.
    Env["XDG_CONFIG_HOME"] = (Dir.Path() / "file" / "config").string();
    TProbeProcess Probe(Dir.Path(), {"/install"}, Env);
    EXPECT_EQ(Probe.Wait(), 0);
    // The failed run still exits with 0; the failure shows only as an Application Error box with
    // the system's text.
    EXPECT_EQ(Probe.Out(), "Application Error|The system cannot find the path specified.|1\n");
}
