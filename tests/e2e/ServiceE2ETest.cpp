// The notifier as a service: its status reports, control requests by signal, a start
// outside the service manager, and install and uninstall runs.
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zz;
using namespace zz::e2e;

namespace {

// List mode (AlertUser 0), a popup time of 10 and no sound. Most tests here share it, and it is
// built once before any test runs.
const std::string DefaultSettings = SettingsText(false, 10, false);

// One expected status report: the STATUS text and the X_CHECKPOINT text.
struct TExpected {
    std::string State;
    std::string CheckPoint;
};

class ServiceE2E : public TNotifierTest {
protected:
    // Reads one report per expected step, in order. Each must match its state and checkpoint and
    // carry the fixed extras: a wait hint of 5000, X_ACCEPT "0" only while start pending and "7"
    // otherwise, EXTEND_TIMEOUT_USEC only in states ending in "pending", READY only with
    // "running", and STOPPING only with "stop pending".
    void ExpectReports(const std::vector<TExpected>& Expected) {
        for (const TExpected& Step : Expected) {
            const TReport Report = NextReport(Notify);
            // An empty report means nothing arrived in time; the assertion then returns from
            // ExpectReports and leaves the remaining steps unchecked.
            ASSERT_FALSE(Report.empty()) << "no report where " << Step.State << " was due";
            EXPECT_EQ(Report.at("STATUS"), Step.State);
            EXPECT_EQ(Report.at("X_CHECKPOINT"), Step.CheckPoint) << Step.State;
            EXPECT_EQ(Report.at("X_WAITHINT"), "5000");
            EXPECT_EQ(Report.at("X_ACCEPT"), Step.State == "start pending" ? "0" : "7");
            const bool Pending = Step.State.ends_with("pending");
            EXPECT_EQ(Report.count("EXTEND_TIMEOUT_USEC"), Pending ? 1u : 0u) << Step.State;
            EXPECT_EQ(Report.count("READY"), Step.State == "running" ? 1u : 0u);
            EXPECT_EQ(Report.count("STOPPING"), Step.State == "stop pending" ? 1u : 0u);
        }
    }

    // The number ClosedPort gives, as text for the TDSPORT variable of a run.
    std::string ClosedTds() { return std::to_string(ClosedPort()); }
};

// The ids of the D-Bus daemons and launchers whose environment names Folder: a bus that the
// notifier started (D-Bus's X11 autolaunch), which outlives it.
std::vector<std::string> BusesStartedFrom(const TNotifierFolder& Folder) {
    std::vector<std::string> Ids;
    // Every /proc entry is tried. Entries that are not processes have no comm file, so Command
    // stays empty and the entry is skipped.
    for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream Name(Entry.path() / "comm");
        std::string Command;
        std::getline(Name, Command);
        if (Command != "dbus-daemon" && Command != "dbus-launch")
            continue;
        std::ifstream Environment(Entry.path() / "environ");
        const std::string Text(std::istreambuf_iterator<char>(Environment), {});
        // The environ text lists NAME=value entries separated by NUL bytes. Any entry holding the
        // folder's path marks a process whose environment came from this run, since Environment
        // puts XDG paths inside the folder.
        if (Text.find(Folder.Path().string()) != std::string::npos)
            Ids.push_back(Entry.path().filename().string());
    }
    return Ids;
}

} // namespace

TEST_F(ServiceE2E, ReportsItsStartAndEveryControlRequestAndEndsOnStopOrShutdown) {
    // The same sequence runs once for SIGTERM and once for SIGPWR; each must end through "stop
    // pending" and "stopped".
    for (const int EndSignal : {SIGTERM, SIGPWR}) {
        SCOPED_TRACE(EndSignal);
        TNotifierFolder Folder(DefaultSettings);
        Start(Folder, true, {{"TDSPORT", ClosedTds()}});
        // Start-up reports "start pending" twice, with checkpoints 0 and 1, then "running".
        ExpectReports({{"start pending", "0"}, {"start pending", "1"}, {"running", "0"}});
        // SIGUSR1 pauses the service, SIGUSR2 resumes it, and SIGHUP only brings a fresh "running"
        // report.
        Notifier->Signal(SIGUSR1);
        ExpectReports({{"pause pending", "0"}, {"paused", "0"}});
        Notifier->Signal(SIGUSR2);
        ExpectReports({{"continue pending", "0"}, {"running", "0"}});
        Notifier->Signal(SIGHUP);
        ExpectReports({{"running", "0"}});
        Notifier->Signal(EndSignal);
        ExpectReports({{"stop pending", "0"}, {"stopped", "0"}});
        EXPECT_EQ(ExitCode(), 0);
        EXPECT_TRUE(NoSanitizerReport(Errors(Folder))) << Errors(Folder);
        // Given no session bus, it started none, and said so once.
        EXPECT_EQ(BusesStartedFrom(Folder), std::vector<std::string>{});
        int Said = 0;
        for (const std::string& Entry : LogEntries(Folder.Log))
            Said += Entry.find("No session bus is given") != std::string::npos;
        EXPECT_EQ(Said, 1);
    }
}

// A stop at any moment of start-up ends the service as a stop does. The notifier starts with
// the stop blocked, as it blocks it itself first thing, so that each delay lands in its own
// start-up rather than in the loader's (where the default action ends it, which a service
// manager takes as a clean stop).
TEST_F(ServiceE2E, AStopAtAnyMomentOfStartUpEndsTheServiceAsAStopDoes) {
    // emplace leaves the set's content unspecified until sigemptyset clears it; only SIGTERM is
    // then added.
    BlockedAtStart.emplace();
    sigemptyset(&*BlockedAtStart);
    sigaddset(&*BlockedAtStart, SIGTERM);
    const std::vector<TAlertItem> Queue = {MakeRecord("Kept update", 2, 7, 0, 1)};
    // Each delay, in milliseconds, gets a fresh folder and a fresh run, so the stop lands at a
    // different point of start-up each time.
    for (const int Delay : {0, 1, 2, 5, 10, 20, 50}) {
        SCOPED_TRACE(Delay);
        TNotifierFolder Folder(DefaultSettings);
        // One record is written before the start; after the stop its count must be the same.
        Folder.WriteQueue(Queue);
        Start(Folder, true, {{"TDSPORT", ClosedTds()}});
        std::this_thread::sleep_for(std::chrono::milliseconds(Delay));
        Notifier->Signal(SIGTERM);
        EXPECT_EQ(ExitCode(), 0);
        std::vector<std::string> States;
        // The notifier has ended: every report it sent is queued.
        for (TReport Report;
             !(Report = NextReport(Notify, std::chrono::milliseconds(100))).empty();)
            States.push_back(Report.at("STATUS"));
        // At least two reports, so that the index of the next-to-last cannot underflow. Which
        // reports come before the last two depends on where the stop landed.
        ASSERT_GE(States.size(), 2u);
        EXPECT_EQ(States[States.size() - 2], "stop pending");
        EXPECT_EQ(States.back(), "stopped");
        EXPECT_EQ(Folder.ReadQueue().size(), Queue.size());
    }
}

// The start-up error box does not hold a stop up: the stop closes it and ends the service.
TEST_F(ServiceE2E, AStopWhileTheStartUpErrorBoxIsOpenEndsTheService) {
    // settings.ini is made read-only (owner_read replaces the mode). At start-up the notifier
    // cannot write it and shows its error box.
    TNotifierFolder Folder("[Management]\nFirstRun=0\n");
    std::filesystem::permissions(Folder.Path() / "settings.ini",
                                 std::filesystem::perms::owner_read);
    Start(Folder, true, {{"TDSPORT", ClosedTds()}});
    const TEnvironment Display = SharedSession().Environment(CurrentEnvironment());
    // Polls for a visible window whose name is exactly the notifier's box title; the ^ and $
    // anchors keep longer names out.
    ASSERT_TRUE(WaitFor(
        [&] {
            return !RunToEnd(
                        {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Zozuzizu$"},
                        Display, std::chrono::seconds(10))
                        .empty();
        },
        std::chrono::seconds(20)))
        << "no start-up error box";
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    std::vector<std::string> States;
    // The notifier has ended: every report it sent is queued.
    for (TReport Report; !(Report = NextReport(Notify, std::chrono::milliseconds(100))).empty();)
        States.push_back(Report.at("STATUS"));
    // Only the last state is fixed: the reports before it depend on how far start-up had got when
    // the box appeared.
    ASSERT_FALSE(States.empty());
    EXPECT_EQ(States.back(), "stopped");
}

TEST_F(ServiceE2E, StartedOutsideTheServiceManagerEndsLogsTheRefusalAndKeepsTheQueue) {
    TNotifierFolder Folder(DefaultSettings);
    const std::vector<TAlertItem> Queue = {MakeRecord("Kept update", 2, 7, 0, 1),
                                           MakeRecord("Kept virus", 4, 9, 1, 0)};
    Folder.WriteQueue(Queue);
    // Started with no notify socket, so it runs as if outside the service manager.
    Start(Folder, false, {{"TDSPORT", ClosedTds()}});
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_NE(Errors(Folder).find("systemctl --user start TavrinService"), std::string::npos)
        << Errors(Folder);

    bool Logged = false;
    // An entry counts only if it names the executable and carries the refusal message; |= keeps
    // any earlier match.
    for (const std::string& Entry : LogEntries(Folder.Log))
        Logged |= Entry.find("zozuzizu") != std::string::npos &&
                  Entry.find("The service process could not connect to the service "
                             "controller.") != std::string::npos;
    EXPECT_TRUE(Logged) << "no entry for error 1063 under the executable's name";

    const std::vector<TAlertItem> Saved = Folder.ReadQueue();
    ASSERT_EQ(Saved.size(), Queue.size());
    // Compares the whole record byte by byte, so reading and saving the queue must keep every byte
    // of each record.
    for (std::size_t i = 0; i < Queue.size(); ++i)
        EXPECT_EQ(std::memcmp(&Saved[i], &Queue[i], sizeof(TAlertItem)), 0) << i;
}

namespace {

// One run of the notifier with switches and no display at all, as from a terminal.
struct TSwitchRun {
    // Appended after the executable's path, in this order.
    std::vector<std::string> Switches;
    // Compared with the whole stderr file; it is empty when a silent run succeeds.
    std::string Stderr; // what the boxes print, exactly
};

// A missing file gives an empty string.
std::string FileText(const std::filesystem::path& Path) {
    std::ifstream File(Path);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

} // namespace

TEST_F(ServiceE2E, InstallAndUninstallRunsWithoutADisplay) {
    const std::string Installed = "Information: Service installed successfully\n";
    const std::string Uninstalled = "Information: Service uninstalled successfully\n";
    const std::string Exists = "Error: Service \"Velantis Zozuzizu\" failed to install with "
                               "error: \"System Error.  Code: 1073.\r\nThe specified service "
                               "already exists.\"\n";
    const std::string Missing = "Error: Service \"Velantis Zozuzizu\" failed to uninstall with "
                                "error: \"System Error.  Code: 1060.\r\nThe specified service "
                                "does not exist as an installed service.\"\n";
    TNotifierFolder Folder(DefaultSettings);
    const std::filesystem::path Units = Folder.ConfigHome() / "systemd" / "user";
    const std::filesystem::path Unit = Units / "TavrinService.service";
    const std::filesystem::path Link =
        Units / "graphical-session.target.wants" / "TavrinService.service";
    // What the desktop is given beside the unit: autostart entry, launcher, its icons and the
    // session bus's service file.
    const std::filesystem::path Data = Folder.DataHome();
    const std::filesystem::path Autostart =
        Folder.ConfigHome() / "autostart" / "com.velantis.Zozuzizu.desktop";
    const std::filesystem::path Launcher = Data / "applications" / "com.velantis.Zozuzizu.desktop";
    const std::filesystem::path BusService =
        Data / "dbus-1" / "services" / "com.velantis.Zozuzizu.service";
    std::vector<std::filesystem::path> DesktopFiles = {Autostart, Launcher, BusService};
    for (const int Size : {16, 32, 48, 128})
        DesktopFiles.push_back(Data / "icons" / "hicolor" /
                               (std::to_string(Size) + "x" + std::to_string(Size)) / "apps" /
                               "com.velantis.Zozuzizu.png");
    // The runs share one folder and run in order, so each sees what the run before it left.
    // /INSTALL installs. The next two find the service existing. With both switches, install wins
    // and fails the same way. The silent uninstall removes it, so -Uninstall finds nothing. The
    // silent install puts it back, and /UNINSTALL removes it with its message. Case and the - or /
    // prefix do not matter.
    const TSwitchRun Runs[] = {
        {{"/INSTALL"}, Installed},
        {{"-install"}, Exists},
        {{"/Install", "/SILENT"}, Exists},    // a failure box shows even when silent
        {{"-UNINSTALL", "/install"}, Exists}, // install wins
        {{"/uninstall", "-silent"}, ""},
        {{"-Uninstall"}, Missing},
        {{"/install", "/silent"}, ""},
        {{"/UNINSTALL"}, Uninstalled},
    };
    // This environment has no DISPLAY, so each box prints to stderr instead of showing.
    TEnvironment Env = Folder.Environment();
    Env["TDSPORT"] = ClosedTds();
    for (const TSwitchRun& Run : Runs) {
        std::vector<std::string> Arguments{Folder.Executable()};
        Arguments.insert(Arguments.end(), Run.Switches.begin(), Run.Switches.end());
        // The trace names only the last switch of the run.
        SCOPED_TRACE(Arguments.back());
        // Removed first, so the text read afterwards comes only from this run.
        std::filesystem::remove(Folder.Path() / "stderr.txt");
        TChildProcess Child(Arguments, Env, "", (Folder.Path() / "stderr.txt").string());
        const std::optional<int> Status = Child.Wait(std::chrono::seconds(30));
        // The assertion stops the test at the first run that did not exit normally within 30
        // seconds.
        ASSERT_TRUE(Status && WIFEXITED(*Status)) << "the run did not end";
        EXPECT_EQ(WEXITSTATUS(*Status), 0);
        EXPECT_EQ(FileText(Folder.Path() / "stderr.txt"), Run.Stderr);
        // The installed files are checked in detail only after a run that printed the install
        // message. The silent reinstall is not checked this way.
        if (Run.Stderr == Installed) {
            const std::string Text = FileText(Unit);
            EXPECT_NE(Text.find("Description=Velantis Zozuzizu\n"), std::string::npos) << Text;
            EXPECT_NE(Text.find("Type=notify\n"), std::string::npos) << Text;
            EXPECT_NE(Text.find("ExecStart=" + Folder.Executable() + "\n"), std::string::npos)
                << Text;
            EXPECT_NE(Text.find("WantedBy=graphical-session.target\n"), std::string::npos) << Text;
            // canonical resolves the symlink, so the wants link must lead to the unit file itself.
            EXPECT_EQ(std::filesystem::canonical(Link), std::filesystem::canonical(Unit));
            EXPECT_NE(FileText(Autostart).find(Folder.Executable()), std::string::npos);
            EXPECT_NE(FileText(Launcher).find("\nDBusActivatable=true\n"), std::string::npos);
            EXPECT_NE(FileText(BusService).find(Folder.Executable()), std::string::npos);
            // Entries from index 3 on are the four icons; the first three are the autostart entry,
            // the launcher and the bus service file. Each icon must begin with the 8-byte PNG
            // signature.
            for (const std::filesystem::path& Icon :
                 std::vector(DesktopFiles.begin() + 3, DesktopFiles.end()))
                EXPECT_EQ(FileText(Icon).substr(0, 8), "\x89PNG\r\n\x1a\n") << Icon;
        }
        // After the uninstall nothing may remain, and the wants link may not even be left
        // dangling.
        if (Run.Stderr == Uninstalled) {
            EXPECT_FALSE(std::filesystem::exists(Unit));
            EXPECT_FALSE(std::filesystem::is_symlink(Link));
            for (const std::filesystem::path& File : DesktopFiles)
                EXPECT_FALSE(std::filesystem::exists(File)) << File;
        }
    }
}

TEST_F(ServiceE2E, ASilentInstallOnADisplayShowsNoBoxAndEnds) {
    TNotifierFolder Folder(DefaultSettings);
    TEnvironment Env = SharedSession().Environment(Folder.Environment());
    Env["TDSPORT"] = ClosedTds();
    // This run has a display. A box shown despite /SILENT would wait for a click, and the
    // 30-second wait below would catch it.
    TChildProcess Child({Folder.Executable(), "/INSTALL", "/SILENT"}, Env);
    const std::optional<int> Status = Child.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(Status && WIFEXITED(*Status)) << "a box is waiting for a click";
    EXPECT_EQ(WEXITSTATUS(*Status), 0);
    EXPECT_TRUE(std::filesystem::exists(Folder.ConfigHome() / "systemd" / "user" /
                                        "TavrinService.service"));
}

TEST_F(ServiceE2E, AStartUpErrorShowsItsBoxAndStartUpGoesOn) {
    TNotifierFolder Folder("[Management]\nFirstRun=0\n");
    const std::filesystem::path Settings = Folder.Path() / "settings.ini";
    std::filesystem::permissions(Settings, std::filesystem::perms::owner_read);
    // No display and no notify socket: the box prints its text to stderr, and start-up goes on
    // until the service-manager refusal.
    Start(Folder, false, {{"TDSPORT", ClosedTds()}}, false);
    EXPECT_EQ(ExitCode(), 0);
    const std::string Text = Errors(Folder);
    EXPECT_NE(Text.find("zozuzizu: Unable to write to " + Settings.string() + ".\n"),
              std::string::npos)
        << Text;
    // The host ran after the box: started outside the service manager, it said so.
    EXPECT_NE(Text.find("systemctl --user start TavrinService"), std::string::npos) << Text;
}

TEST_F(ServiceE2E, ItsIconSitsInTheTray) {
    TNotifierFolder Folder(DefaultSettings);
    Start(Folder, true, {{"TDSPORT", ClosedTds()}});
    WaitUntilRunning();
    const TEnvironment Env = SharedSession().Environment(CurrentEnvironment());
    bool Embedded = false;
    // The result of WaitFor is not used; Embedded carries it.
    WaitFor(
        [&] {
            const std::string Windows =
                RunToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--classname", "zozuzizu"},
                         Env, std::chrono::seconds(10));
            std::istringstream Ids(Windows);
            // Each line xdotool prints is one window id, and every one is checked against the
            // panel's place.
            for (std::string Id; std::getline(Ids, Id);) {
                const std::string Geometry =
                    RunToEnd({"/usr/bin/xdotool", "getwindowgeometry", "--shell", Id}, Env,
                             std::chrono::seconds(10));
                // trayer's panel is 24 pixels high at the bottom of the 800-pixel screen.
                Embedded |= Geometry.find("HEIGHT=22") != std::string::npos &&
                            Geometry.find("Y=777") != std::string::npos;
            }
            return Embedded;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(Embedded) << "no 22-pixel icon of the notifier in trayer's panel";
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

// Without its own path the notifier has no folder of its own: it says so and ends, leaving the
// folder it was started in (for a user service, the home folder) as it was.
TEST_F(ServiceE2E, WithoutItsOwnPathItSaysSoAndLeavesTheCurrentFolderAlone) {
    // A mount namespace needs root here; other users skip the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "hiding /proc/self/exe takes a mount namespace of the test's own";
    TNotifierFolder Folder(DefaultSettings);
    const std::filesystem::path Home = Folder.Path() / "home";
    std::filesystem::create_directories(Home / "Temp");
    std::ofstream(Home / "Temp" / "kept.txt") << "the user's";
    // /proc hidden in a mount namespace of the notifier's own.
    TChildProcess Run({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                       "mount -t tmpfs none /proc && cd \"$0\" && exec \"$1\"", Home.string(),
                       Folder.Executable()},
                      SharedSession().Environment(Folder.Environment()),
                      (Folder.Path() / "stdout.txt").string(),
                      (Folder.Path() / "stderr.txt").string());
    const std::optional<int> Status = Run.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(Status && WIFEXITED(*Status));
    // The run must end with status 1, not 0.
    EXPECT_EQ(WEXITSTATUS(*Status), 1);
    EXPECT_NE(Errors(Folder).find("cannot read the path of its own executable"), std::string::npos)
        << Errors(Folder);
    // The file already in Home's Temp must remain, and no settings.ini may appear in Home.
    EXPECT_TRUE(std::filesystem::exists(Home / "Temp" / "kept.txt"));
    EXPECT_FALSE(std::filesystem::exists(Home / "settings.ini"));
}
