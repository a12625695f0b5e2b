/*
 * Checks the systemd side of the service manager: the user unit, its enabling link and the desktop
 * files written on install and removed on uninstall, how ExecStart quotes awkward executable
 * paths, the notify messages and the sockets they go to, and how process signals become control
 * requests for the dispatcher. The SystemdUnits fixture points XDG_CONFIG_HOME, XDG_DATA_HOME and
 * PATH into a temporary folder and puts a systemctl script there that appends its arguments to a
 * log, which Reloads reads back. Environment changes go through TEnvironment; the dispatcher tests
 * block the service signals first and then send them to the test process itself.
 */
#include "platform/SystemdServiceManager.h"
#include "TestEnvironment.h"
#include "platform/DesktopEntryFile.h"
#include "platform/SessionBus.h"
#include "platform/SystemdNotify.h"
#include "platform/SystemdSignals.h"
#include "platform/SystemdUnitFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace zz;
using namespace zz::test;
namespace fs = std::filesystem;

namespace {

// The configuration each install in these tests creates.
const TServiceConfig Tavrin{"TavrinService", "Velantis Zozuzizu", "/opt/velantis/zozuzizu"};

// User units and the desktop's files in temporary config and data folders; systemctl found in
// PATH is a script that records its arguments, so that no real service manager is told
// anything.
class SystemdUnits : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Dir.Path() / "bin");
        // The script appends each call's arguments to systemctl.log, so Reloads shows every call,
        // and a systemctl that never ran leaves it empty.
        WriteScript(Dir.Path() / "bin" / "systemctl", "#!/bin/sh\necho \"$@\" >> '" +
                                                          (Dir.Path() / "systemctl.log").string() +
                                                          "'\n");
        // The temporary bin comes first on PATH, so its systemctl is found before any installed
        // one.
        Env.Set("PATH", (Dir.Path() / "bin").string() + ":/usr/bin:/bin");
        Env.Set("XDG_CONFIG_HOME", (Dir.Path() / "config").string());
        Env.Set("XDG_DATA_HOME", (Dir.Path() / "data").string());
    }

    fs::path UnitFolder() const { return Dir.Path() / "config" / "systemd" / "user"; }
    fs::path Unit() const { return UnitFolder() / "TavrinService.service"; }
    fs::path Link() const {
        return UnitFolder() / "graphical-session.target.wants" / "TavrinService.service";
    }
    std::string Reloads() const { return ReadFile(Dir.Path() / "systemctl.log"); }
    // Every file the desktop is given, with the text expected in it.
    std::vector<std::pair<fs::path, std::string>> DesktopFiles() const {
        // Each expected text is built by the entry text functions for the same application, and
        // each icon holds exactly the bytes given for its size in the manager's identity.
        const TDesktopApplication Application{"com.velantis.Zozuzizu", "Velantis Zozuzizu",
                                              "TavrinService.service", Tavrin.BinaryPath};
        const fs::path Data = Dir.Path() / "data";
        const fs::path Icons = Data / "icons" / "hicolor";
        return {
            {Dir.Path() / "config" / "autostart" / "com.velantis.Zozuzizu.desktop",
             AutostartEntryText(Application)},
            {Data / "applications" / "com.velantis.Zozuzizu.desktop",
             LauncherEntryText(Application)},
            {Data / "dbus-1" / "services" / "com.velantis.Zozuzizu.service",
             DBusServiceText(Application)},
            {Icons / "16x16" / "apps" / "com.velantis.Zozuzizu.png", "\x89PNG 16"},
            {Icons / "48x48" / "apps" / "com.velantis.Zozuzizu.png", "\x89PNG 48"},
        };
    }

    TTempDir Dir;
    TEnvironment Env;
    // Built with an application id, icons keyed by pixel size, and an empty notify socket address,
    // which these tests never use.
    TSystemdServiceManager Manager{
        {"com.velantis.Zozuzizu", {{16, "\x89PNG 16"}, {48, "\x89PNG 48"}}}, ""};
};

} // namespace

TEST_F(SystemdUnits, InstallWritesAndEnablesTheUnitUninstallRemovesBoth) {
    ASSERT_EQ(Manager.Open(), std::nullopt);
    ASSERT_EQ(Manager.CreateService(Tavrin), std::nullopt);
    // The unit starts the executable as a notify service tied to the graphical session.
    EXPECT_EQ(ReadFile(Unit()), "[Unit]\n"
                                "Description=Velantis Zozuzizu\n"
                                "PartOf=graphical-session.target\n"
                                "After=graphical-session.target\n"
                                "\n"
                                "[Service]\n"
                                "Type=notify\n"
                                "NotifyAccess=main\n"
                                "ExecStart=/opt/velantis/zozuzizu\n"
                                "Restart=on-failure\n"
                                "RestartSec=5\n"
                                "\n"
                                "[Install]\n"
                                "WantedBy=graphical-session.target\n");
    // Enabling is the wants link, written by the manager itself; systemctl is only asked to
    // reload.
    ASSERT_TRUE(fs::is_symlink(Link()));
    EXPECT_EQ(fs::read_symlink(Link()), Unit());
    EXPECT_EQ(Reloads(), "--user daemon-reload\n");

    // A second create under the same name fails with 1073 and keeps the first unit's text.
    EXPECT_EQ(Manager.CreateService({"TavrinService", "Other", "/other"}), 1073u);
    EXPECT_NE(ReadFile(Unit()).find("ExecStart=/opt/velantis/zozuzizu\n"), std::string::npos);

    ASSERT_EQ(Manager.DeleteService("TavrinService"), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Unit())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
    // Delete removes both unit and link, then reloads once more.
    EXPECT_EQ(Reloads(), "--user daemon-reload\n--user daemon-reload\n");
    // Deleting a unit that is gone fails with 1060.
    EXPECT_EQ(Manager.DeleteService("TavrinService"), 1060u);
}

TEST_F(SystemdUnits, InstallGivesTheDesktopItsFilesUninstallRemovesThemAll) {
    ASSERT_EQ(Manager.Open(), std::nullopt);
    ASSERT_EQ(Manager.CreateService(Tavrin), std::nullopt);
    for (const auto& [Path, Text] : DesktopFiles())
        EXPECT_EQ(ReadFile(Path), Text) << Path;
    ASSERT_EQ(Manager.DeleteService("TavrinService"), std::nullopt);
    for (const auto& [Path, Text] : DesktopFiles())
        EXPECT_FALSE(fs::exists(Path)) << Path;
}

// A file that cannot be written fails the install and leaves none of the others behind, so
// that the next install does not find the service half there.
TEST_F(SystemdUnits, AFailedInstallLeavesNothingBehind) {
    fs::create_directories(Dir.Path() / "data");
    // A file named applications blocks the launcher entry's folder, so one desktop file cannot be
    // written.
    std::ofstream(Dir.Path() / "data" / "applications") << "a file, not a folder";
    ASSERT_EQ(Manager.Open(), std::nullopt);
    EXPECT_NE(Manager.CreateService(Tavrin), std::nullopt);
    EXPECT_FALSE(fs::exists(Unit()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
    for (const auto& [Path, Text] : DesktopFiles())
        EXPECT_FALSE(fs::exists(Path)) << Path;
    // The failed install never ran systemctl.
    EXPECT_EQ(Reloads(), "");

    fs::remove(Dir.Path() / "data" / "applications");
    // Once the blocking file is gone the same create succeeds, so no leftover unit makes it fail
    // with 1073.
    EXPECT_EQ(Manager.CreateService(Tavrin), std::nullopt);
}

TEST_F(SystemdUnits, UnitFolderThatCannotBeMadeFailsToOpen) {
    std::ofstream(Dir.Path() / "file") << "a file, not a folder";
    Env.Set("XDG_CONFIG_HOME", (Dir.Path() / "file" / "config").string());
    EXPECT_EQ(Manager.Open(), 3u); // the path cannot be found
    // A create after the failed open is refused with its own code, 6.
    EXPECT_EQ(Manager.CreateService(Tavrin), 6u);
}

TEST_F(SystemdUnits, MissingSystemctlOrManagerIsNoFailure) {
    // This folder does not exist, so no systemctl can be found at all.
    Env.Set("PATH", (Dir.Path() / "nothing").string());
    ASSERT_EQ(Manager.Open(), std::nullopt);
    EXPECT_EQ(Manager.CreateService(Tavrin), std::nullopt);
    // Then a systemctl that exits 1; delete still succeeds.
    WriteScript(Dir.Path() / "bin" / "systemctl", "#!/bin/sh\nexit 1\n");
    Env.Set("PATH", (Dir.Path() / "bin").string());
    EXPECT_EQ(Manager.DeleteService("TavrinService"), std::nullopt);
}

TEST_F(SystemdUnits, ReloadThatNeverAnswersIsEnded) {
    const fs::path PidFile = Dir.Path() / "systemctl.pid";
    // The script writes its pid and then execs sleep in the same process, so the pid file names
    // the process the manager has to end.
    WriteScript(Dir.Path() / "bin" / "systemctl",
                "#!/bin/sh\necho $$ > '" + PidFile.string() + "'\nexec sleep 600\n");
    ASSERT_EQ(Manager.Open(), std::nullopt);
    EXPECT_EQ(Manager.CreateService(Tavrin), std::nullopt);
    const pid_t Reload = std::stoi(ReadFile(PidFile));
    // kill with signal 0 only tests for the process; failure means the reload had been ended by
    // the time CreateService returned.
    EXPECT_NE(::kill(Reload, 0), 0) << "the reload still runs";
}

TEST(SystemdUnitFile, FolderFromXdgConfigHomeElseHome) {
    TEnvironment Env;
    Env.Set("HOME", "/home/ana");
    // Only an absolute XDG_CONFIG_HOME is used; unset, empty or relative falls back to
    // HOME/.config, and with HOME unset too the folder is an empty path.
    const struct {
        std::optional<std::string> ConfigHome;
        fs::path Expected;
    } Cases[] = {
        {"/srv/config", "/srv/config/systemd/user"},
        {std::nullopt, "/home/ana/.config/systemd/user"},
        {"", "/home/ana/.config/systemd/user"},
        {"relative/config", "/home/ana/.config/systemd/user"},
    };
    for (const auto& Case : Cases) {
        Env.Set("XDG_CONFIG_HOME", Case.ConfigHome);
        EXPECT_EQ(UserUnitFolder(), Case.Expected) << Case.ConfigHome.value_or("(unset)");
    }
    Env.Set("XDG_CONFIG_HOME", std::nullopt);
    Env.Set("HOME", std::nullopt);
    EXPECT_EQ(UserUnitFolder(), fs::path());
}

TEST(SystemdUnitFile, ExecStartKeepsThePathOneLiteralWord) {
    // Worked cases: a blank makes the whole path quoted; a percent sign is doubled; inside quotes
    // a double quote or backslash gets a backslash and a tab becomes \x09; a single quote alone
    // also makes the path quoted; a dollar sign is left as it is.
    const struct {
        std::string Path;
        std::string Expected;
    } Cases[] = {
        {"/usr/bin/zozuzizu", "/usr/bin/zozuzizu"},
        {"/opt/Velantis Zozuzizu/zozuzizu", "\"/opt/Velantis Zozuzizu/zozuzizu\""},
        {"/opt/100%/zz", "/opt/100%%/zz"},
        {"/opt/a\"b\\c/zz", "\"/opt/a\\\"b\\\\c/zz\""},
        {"/opt/it's/zz", "\"/opt/it's/zz\""},
        {"/opt/tab\there/zz", "\"/opt/tab\\x09here/zz\""},
        {"/opt/$HOME/zz", "/opt/$HOME/zz"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ExecStartPath(Case.Path), Case.Expected) << Case.Path;
}

// systemd's own parser reads the unit back: the executable must be found under the path
// written, blanks, percent signs, shell characters, quotes and backslashes included.
TEST(SystemdUnitFile, SystemdAcceptsTheUnitOfAnAwkwardPath) {
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    // Each name gets its own folder holding an executable script; the unit file sits in the
    // temporary folder itself, so the single-quoted shell command below stays valid whatever the
    // name holds.
    for (const std::string Name : {"Velantis Zozuzizu 100%", "$HOME;a&b|(c)#d~*?", "it's",
                                   "a\"b\\c", "tab\there", "it's $HOME 100%"}) {
        TTempDir Dir;
        const fs::path Folder = Dir.Path() / Name;
        fs::create_directories(Folder);
        const fs::path Executable = Folder / "zozuzizu";
        WriteScript(Executable, "#!/bin/sh\n");
        const fs::path Unit = Dir.Path() / "TavrinService.service";
        std::ofstream(Unit) << UnitFileText("Velantis Zozuzizu", Executable.string());
        const std::string Verify = "systemd-analyze verify --man=no '" + Unit.string() + "' 2>'" +
                                   (Dir.Path() / "verify.err").string() + "'";
        // verify's error output is saved to a file and printed with the name when the check fails.
        EXPECT_EQ(std::system(Verify.c_str()), 0) << Name << ReadFile(Dir.Path() / "verify.err");
    }
}

// A path systemd refuses as an executable's is handed to the shell as an argument, which exec
// runs in the shell's place.
TEST(SystemdUnitFile, APathSystemdRefusesIsStartedThroughTheShell) {
    const std::string Text = UnitFileText("Velantis Zozuzizu", "/opt/it's $HOME/a\"b\\c/zz");
    // For this path the command is /bin/sh -c with the script exec "$$0", followed by the path as
    // a quoted argument: the shell's $0 is that path, $ is doubled to $$ so that systemd passes it
    // through unexpanded, and the quotes and backslashes inside are escaped.
    EXPECT_NE(Text.find("\nExecStart=/bin/sh -c \"exec \\\"$$0\\\"\" "
                        "\"/opt/it's $$HOME/a\\\"b\\\\c/zz\"\n"),
              std::string::npos)
        << Text;
    // A path that needs no quoting is still written directly, $HOME included.
    EXPECT_NE(
        UnitFileText("Velantis Zozuzizu", "/opt/$HOME/zz").find("\nExecStart=/opt/$HOME/zz\n"),
        std::string::npos);
}

TEST(SystemdNotify, OneDatagramPerReportWithTheWholeRecord) {
    // Builds a record shaped like the host's reports: the same service type, the given state,
    // check point and accepted controls, and a 5000 wait hint.
    const auto Status = [](std::uint32_t State, std::uint32_t CheckPoint, std::uint32_t Accept) {
        TServiceStatus Record;
        Record.ServiceType = 0x110;
        Record.CurrentState = State;
        Record.ControlsAccepted = Accept;
        Record.CheckPoint = CheckPoint;
        Record.WaitHint = 5000;
        return Record;
    };
    // Pending states 2, 3, 5 and 6 extend the timeout by the wait hint times 1000: 5000 × 1000 =
    // 5000000 microseconds.
    const std::string Pending = "EXTEND_TIMEOUT_USEC=5000000\n";
    // Stop pending also starts with STOPPING=1 and running with READY=1; every message ends with
    // STATUS and the record's X_ fields.
    const struct {
        TServiceStatus Record;
        std::string Expected;
    } Cases[] = {
        {Status(1, 0, 7),
         "STATUS=stopped\nX_STATE=1\nX_CHECKPOINT=0\nX_ACCEPT=7\nX_WAITHINT=5000\n"},
        {Status(2, 1, 0), Pending + "STATUS=start pending\nX_STATE=2\nX_CHECKPOINT=1\nX_ACCEPT=0\n"
                                    "X_WAITHINT=5000\n"},
        {Status(3, 0, 7), "STOPPING=1\n" + Pending +
                              "STATUS=stop pending\nX_STATE=3\nX_CHECKPOINT=0\nX_ACCEPT=7\n"
                              "X_WAITHINT=5000\n"},
        {Status(4, 0, 7),
         "READY=1\nSTATUS=running\nX_STATE=4\nX_CHECKPOINT=0\nX_ACCEPT=7\nX_WAITHINT=5000\n"},
        {Status(5, 0, 7), Pending + "STATUS=continue pending\nX_STATE=5\nX_CHECKPOINT=0\n"
                                    "X_ACCEPT=7\nX_WAITHINT=5000\n"},
        {Status(6, 0, 7), Pending + "STATUS=pause pending\nX_STATE=6\nX_CHECKPOINT=0\n"
                                    "X_ACCEPT=7\nX_WAITHINT=5000\n"},
        {Status(7, 0, 7),
         "STATUS=paused\nX_STATE=7\nX_CHECKPOINT=0\nX_ACCEPT=7\nX_WAITHINT=5000\n"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(NotifyMessage(Case.Record), Case.Expected) << Case.Record.CurrentState;
}

TEST(SystemdNotify, SendsToPathAndAbstractSockets) {
    TTempDir Dir;
    for (const std::string& Address :
         {(Dir.Path() / "notify").string(), "@zz-notify-" + std::to_string(::getpid())}) {
        TNotifySocket Socket(Address);
        // Both a path and an @ abstract address receive the message as one datagram.
        EXPECT_EQ(SendNotify(Address, "READY=1\n"), std::nullopt) << Address;
        EXPECT_EQ(Socket.Next(), "READY=1\n") << Address;
    }
    // A missing socket file fails with 2, and an address that is neither absolute nor abstract
    // fails with 6.
    EXPECT_EQ(SendNotify((Dir.Path() / "nobody").string(), "READY=1\n"), 2u);
    EXPECT_EQ(SendNotify("relative", "READY=1\n"), 6u);
}

TEST(SystemdDispatcher, WithoutNotifySocketFailsAtOnceWith1063) {
    TSystemdServiceManager Manager(TDesktopIdentity{}, "");
    bool Started = false;
    // With an empty notify address the dispatcher fails at once with 1063 and never calls service
    // main; SetStatus is refused with 6.
    EXPECT_EQ(Manager.StartDispatcher({{"TavrinService", [&](const auto&) { Started = true; }}}),
              1063u);
    EXPECT_FALSE(Started);
    EXPECT_EQ(Manager.SetStatus(TServiceStatus{0x110, 1, 7, 0, 0, 0, 5000}), 6u);
}

namespace {

// The control requests a service's handler receives, in order, from the dispatcher's thread.
class TControlRecorder {
public:
    // The handler keeps this, so the recorder must outlive every call the dispatcher makes to it.
    TControlHandler Handler() {
        return [this](std::uint32_t Code) {
            std::lock_guard Guard(Lock);
            Codes.push_back(Code);
            Arrived.notify_all();
        };
    }
    // Waits at most 30 s for Count requests; returns whether they came.
    bool WaitFor(std::size_t Count) {
        std::unique_lock Guard(Lock);
        return Arrived.wait_for(Guard, std::chrono::seconds(30),
                                [&] { return Codes.size() >= Count; });
    }
    std::vector<std::uint32_t> Received() {
        std::lock_guard Guard(Lock);
        return Codes;
    }

private:
    std::mutex Lock;
    std::condition_variable Arrived;
    std::vector<std::uint32_t> Codes;
};

} // namespace

// The process's control signals reach the service's handler on the dispatcher's thread, and
// the dispatcher returns once the service has reported stopped.
TEST(SystemdDispatcher, SignalsBecomeControlRequestsUntilStoppedIsReported) {
    // Blocked first, so each kill below leaves the signal pending for the dispatcher instead of
    // running its default action on the test process.
    BlockServiceSignals();
    TTempDir Dir;
    TNotifySocket Socket((Dir.Path() / "notify").string());
    TSystemdServiceManager Manager(TDesktopIdentity{}, Socket.Address());

    TControlRecorder Controls;
    TServiceTableEntry Service{"TavrinService", [&](const std::vector<std::string>& Arguments) {
                                   // Service main receives the service's name as its only
                                   // argument.
                                   EXPECT_EQ(Arguments, std::vector<std::string>{"TavrinService"});
                                   Manager.RegisterControlHandler("TavrinService",
                                                                  Controls.Handler());
                                   Manager.SetStatus(TServiceStatus{0x110, 4, 7, 0, 0, 0, 5000});
                                   // Holds service main until all five requests have arrived; the
                                   // stopped report after it lets StartDispatcher return.
                                   Controls.WaitFor(5);
                                   Manager.SetStatus(TServiceStatus{0x110, 1, 7, 0, 0, 0, 5000});
                               }};
    TServiceError Result = 0;
    std::thread Dispatcher([&] { Result = Manager.StartDispatcher({Service}); });
    // value_or turns a silent socket into a failed comparison instead of a throw.
    ASSERT_EQ(StateOf(Socket.Next().value_or("")), "4/0");

    const int Signals[] = {SIGUSR1, SIGUSR2, SIGHUP, SIGPWR, SIGTERM};
    for (std::size_t Index = 0; Index < std::size(Signals); ++Index) {
        ::kill(::getpid(), Signals[Index]);
        ASSERT_TRUE(Controls.WaitFor(Index + 1)) << Signals[Index];
    }
    Dispatcher.join();
    EXPECT_EQ(Result, std::nullopt);
    EXPECT_EQ(Controls.Received(), (std::vector<std::uint32_t>{2, 3, 4, 5, 1}));
    EXPECT_EQ(StateOf(Socket.Next().value_or("")), "1/0");
    // Registering a handler for a name not in the table fails with 1060.
    EXPECT_EQ(Manager.RegisterControlHandler("OtherService", {}), 1060u);
}

// A stop that comes before the service has registered its handler (the process just started,
// or a start-up box still open) is kept and reaches the handler once there is one.
TEST(SystemdDispatcher, AStopBeforeTheHandlerIsKeptForIt) {
    BlockServiceSignals();
    TTempDir Dir;
    TNotifySocket Socket((Dir.Path() / "notify").string());
    TSystemdServiceManager Manager(TDesktopIdentity{}, Socket.Address());
    TControlRecorder Controls;
    // True while SIGTERM is still pending for the process.
    const auto StopPending = [] {
        sigset_t Pending;
        sigpending(&Pending);
        return sigismember(&Pending, SIGTERM) == 1;
    };
    TServiceTableEntry Service{"TavrinService", [&](const std::vector<std::string>&) {
                                   // The dispatcher takes the stop from the process first.
                                   for (int Round = 0; Round < 30000 && StopPending(); ++Round)
                                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   // The handler is registered only after the dispatcher has taken
                                   // the stop, yet the stop still arrives, once.
                                   Manager.RegisterControlHandler("TavrinService",
                                                                  Controls.Handler());
                                   Controls.WaitFor(1);
                                   Manager.SetStatus(TServiceStatus{0x110, 1, 7, 0, 0, 0, 5000});
                               }};
    ::kill(::getpid(), SIGTERM);
    // The stop is pending before the dispatcher even starts.
    ASSERT_TRUE(StopPending());
    EXPECT_EQ(Manager.StartDispatcher({Service}), std::nullopt);
    EXPECT_EQ(Controls.Received(), std::vector<std::uint32_t>{1});
    // The signal was consumed, not left pending.
    EXPECT_FALSE(StopPending());
}

// Taken once at start-up: the address is kept for the reports and gone from the environment
// that threads and child processes inherit.
TEST(SystemdDispatcher, TheNotifySocketIsTakenOutOfTheEnvironment) {
    TEnvironment Env;
    Env.Set("NOTIFY_SOCKET", "@zz-notify");
    // The first call returns the address and removes it from the environment; a second call finds
    // none.
    EXPECT_EQ(TakeNotifySocket(), "@zz-notify");
    EXPECT_EQ(std::getenv("NOTIFY_SOCKET"), nullptr);
    EXPECT_EQ(TakeNotifySocket(), "");
}

// A bus given in the environment or by the user manager's socket is kept; with neither, the
// address points where no client connects, so that D-Bus starts no bus of its own.
TEST(SessionBus, OnlyAGivenBusIsUsed) {
    TTempDir Dir;
    const fs::path WithBus = Dir.Path() / "with-bus";
    fs::create_directories(WithBus);
    // A listening socket named bus in the runtime folder is what counts as the user manager's bus.
    TNotifySocket UserBus((WithBus / "bus").string());
    const fs::path WithoutBus = Dir.Path() / "without-bus";
    fs::create_directories(WithoutBus);
    // Given is whether a bus was found: an address that is set and not empty, or a bus socket in
    // XDG_RUNTIME_DIR. A found socket leaves the variable unset; otherwise it is set to disabled:.
    struct TCase {
        std::optional<std::string> Address;
        std::optional<std::string> RuntimeDir;
        bool Given;
        std::optional<std::string> AddressAfter;
    };
    for (const TCase& Case : {
             TCase{"unix:path=/run/user/1000/bus", std::nullopt, true,
                   "unix:path=/run/user/1000/bus"},
             TCase{std::nullopt, WithBus.string(), true, std::nullopt},
             TCase{std::nullopt, WithoutBus.string(), false, "disabled:"},
             TCase{"", std::nullopt, false, "disabled:"},
             TCase{std::nullopt, std::nullopt, false, "disabled:"},
         }) {
        TEnvironment Env;
        Env.Set("DBUS_SESSION_BUS_ADDRESS", Case.Address);
        Env.Set("XDG_RUNTIME_DIR", Case.RuntimeDir);
        EXPECT_EQ(KeepToTheGivenSessionBus(), Case.Given) << Case.RuntimeDir.value_or("-");
        const char* After = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(After ? std::optional<std::string>(After) : std::nullopt, Case.AddressAfter);
    }
}
