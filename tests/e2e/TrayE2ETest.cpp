// The tray icon on an XEmbed notification area (trayer): found where the host embedded it,
// the three user actions through real pointer events, the balloon, and its return after the
// host restarts. Then on a StatusNotifierItem desktop, where the actions come over D-Bus and
// the balloon is a desktop notification; and without any tray, where the launcher's D-Bus
// activation starts the notifier and brings up "Today's Alerts".
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

using namespace zz;
using namespace zz::e2e;

namespace {

struct TPlace {
    int X = 0;
    int Y = 0;
};

// The shared session without its tray for a test's time; the tray is back after it.
struct TWithoutTray {
    TWithoutTray() { SharedSession().StopTray(); }
    ~TWithoutTray() {
        if (!SharedSession().HasTray())
            SharedSession().StartTray();
    }
    TWithoutTray(const TWithoutTray&) = delete;
    TWithoutTray& operator=(const TWithoutTray&) = delete;
};

class TrayE2E : public TNotifierTest {
protected:
    std::string XDoTool(std::vector<std::string> Arguments) {
        Arguments.insert(Arguments.begin(), "/usr/bin/xdotool");
        return RunToEnd(Arguments, SharedSession().Environment(CurrentEnvironment()),
                        std::chrono::seconds(10));
    }

    // Whether the window sits inside another one (a tray host) rather than on the root.
    bool Embedded(const std::string& Id) {
        const std::string Tree =
            RunToEnd({"/usr/bin/xwininfo", "-id", Id, "-children"},
                     SharedSession().Environment(CurrentEnvironment()), std::chrono::seconds(10));
        const auto IdAfter = [&Tree](const std::string& Label) {
            const auto At = Tree.find(Label);
            return At == std::string::npos
                       ? std::string()
                       : Tree.substr(At + Label.size(),
                                     Tree.find(' ', At + Label.size()) - At - Label.size());
        };
        const std::string Parent = IdAfter("Parent window id: ");
        return !Parent.empty() && Parent != IdAfter("Root window id: ");
    }

    // The centre of the notifier's icon: its only visible window of icon size, embedded in the
    // tray host (a host that goes hands its windows back to the root).
    std::optional<TPlace> Icon() {
        std::istringstream Ids(XDoTool({"search", "--onlyvisible", "--classname", "zozuzizu"}));
        for (std::string Id; Ids >> Id;) {
            if (!Embedded(Id))
                continue;
            std::istringstream Shell(XDoTool({"getwindowgeometry", "--shell", Id}));
            std::map<std::string, int> Values;
            for (std::string Line; std::getline(Shell, Line);)
                if (const auto Equals = Line.find('='); Equals != std::string::npos)
                    Values[Line.substr(0, Equals)] = std::stoi(Line.substr(Equals + 1));
            if (Values["WIDTH"] > 8 && Values["WIDTH"] <= 32 && Values["HEIGHT"] > 8 &&
                Values["HEIGHT"] <= 32)
                return TPlace{Values["X"] + Values["WIDTH"] / 2,
                              Values["Y"] + Values["HEIGHT"] / 2};
        }
        return std::nullopt;
    }

    std::optional<TPlace> WaitForIcon() {
        std::optional<TPlace> Found;
        WaitFor([&] { return (Found = Icon()).has_value(); }, std::chrono::seconds(20));
        return Found;
    }

    bool Shown(const std::string& Title) {
        return !XDoTool({"search", "--onlyvisible", "--name", "^" + Title + "$"}).empty();
    }

    bool WaitShown(const std::string& Title) {
        return WaitFor([&] { return Shown(Title); }, std::chrono::seconds(20));
    }

    // The id of the visible window named Title.
    std::string WindowId(const std::string& Title) {
        const std::string Ids = XDoTool({"search", "--onlyvisible", "--name", "^" + Title + "$"});
        return Ids.substr(0, Ids.find('\n'));
    }

    // Clicks at a point of the window named Title, given in its client coordinates.
    void ClickIn(const std::string& Title, int X, int Y) {
        XDoTool({"mousemove", "--window", WindowId(Title), std::to_string(X), std::to_string(Y),
                 "click", "1"});
    }

    // The top left corner of the balloon: the notifier's visible window that Qt named after the
    // program and that is not embedded in the tray host.
    std::optional<TPlace> Balloon() {
        std::istringstream Ids(XDoTool({"search", "--onlyvisible", "--classname", "zozuzizu"}));
        for (std::string Id; Ids >> Id;) {
            if (Embedded(Id) || XDoTool({"getwindowname", Id}) != "zozuzizu\n")
                continue;
            std::istringstream Shell(XDoTool({"getwindowgeometry", "--shell", Id}));
            std::map<std::string, int> Values;
            for (std::string Line; std::getline(Shell, Line);)
                if (const auto Equals = Line.find('='); Equals != std::string::npos)
                    Values[Line.substr(0, Equals)] = std::stoi(Line.substr(Equals + 1));
            if (Values["WIDTH"] > 32)
                return TPlace{Values["X"], Values["Y"]};
        }
        return std::nullopt;
    }

    // Starts a check by hand from "Today's Alerts", waits for its balloon and hides the window
    // through its own zone.
    std::optional<TPlace> BalloonOfACheck() {
        ClickIn(Alerts, 110, 357);
        std::optional<TPlace> Found;
        WaitFor([&] { return (Found = Balloon()).has_value(); }, std::chrono::seconds(30));
        ClickIn(Alerts, 495, 357);
        WaitFor([&] { return !Shown(Alerts); }, std::chrono::seconds(20));
        return Found;
    }

    void Point(const TPlace& Place) {
        XDoTool({"mousemove", std::to_string(Place.X), std::to_string(Place.Y)});
    }

    const std::string Settings = "Settings for Velantis Zozuzizu";
    const std::string Alerts = "Today's Alerts";
};

} // namespace

TEST_F(TrayE2E, TheRightPressOpensTheSettingsAndTheDoubleClickTodaysAlerts) {
    TNotifierFolder Folder(SettingsText(false, 10, false));
    Start(Folder, true, {{"TDSPORT", std::to_string(ClosedPort())}});
    WaitUntilRunning();
    const std::optional<TPlace> Place = WaitForIcon();
    ASSERT_TRUE(Place) << "no icon in the notification area";
    Point(*Place);

    // A left click and a middle click do nothing: once the right press that follows them has
    // shown the settings dialog, they have been handled too.
    XDoTool({"click", "1"});
    XDoTool({"click", "2"});
    XDoTool({"mousedown", "3"});
    EXPECT_TRUE(WaitShown(Settings)) << "the right press did not open the settings";
    EXPECT_FALSE(Shown(Alerts));
    XDoTool({"mouseup", "3"});

    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(WaitShown(Alerts)) << "the double-click did not open Today's Alerts";
    EXPECT_TRUE(Shown(Settings));

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(NoSanitizerReport(Errors(Folder))) << Errors(Folder);
}

TEST_F(TrayE2E, AClickOnTheBalloonOpensTodaysAlertsAndAPressOnTheIconDoesNot) {
    TFeedProcess Feed;
    Feed.Serve();
    TNotifierFolder Folder(SettingsText(false, 10, false));
    Start(Folder, true);
    WaitUntilRunning();
    const std::optional<TPlace> Place = WaitForIcon();
    ASSERT_TRUE(Place) << "no icon in the notification area";

    // Qt takes a press on the icon for a click on the balloon beside it; the press only
    // opens the settings.
    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ASSERT_TRUE(BalloonOfACheck()) << "the check by hand showed no balloon";
    ASSERT_FALSE(Shown(Alerts));
    Point(*Place);
    XDoTool({"click", "3"});
    EXPECT_TRUE(WaitShown(Settings));
    EXPECT_FALSE(Shown(Alerts));

    // The balloon's body, below its rounded top edge.
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    const std::optional<TPlace> Tip = BalloonOfACheck();
    ASSERT_TRUE(Tip) << "the check by hand showed no balloon";
    ASSERT_FALSE(Shown(Alerts));
    Point({Tip->X + 40, Tip->Y + 30});
    XDoTool({"click", "1"});
    EXPECT_TRUE(WaitShown(Alerts)) << "the balloon's click did not open Today's Alerts";

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

// A desktop without a notification area (GNOME without its extension, a panel not started yet):
// the notifier says so once and goes on announcing, and its icon comes with the first tray.
TEST_F(TrayE2E, WithoutANotificationAreaItSaysSoOnceAndTheIconComesWithTheFirstTray) {
    const TWithoutTray NoTray;
    TFeedProcess Feed;
    Feed.AddUpdate("Update one", 2, "9");
    Feed.Serve();
    TNotifierFolder Folder(SettingsText(true, 30, false));
    Start(Folder, true);
    WaitUntilRunning();
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindows(SharedSession(), 226, 113).empty(); },
                        std::chrono::seconds(30)))
        << "no popup without a tray";
    EXPECT_FALSE(Icon());

    SharedSession().StartTray();
    EXPECT_TRUE(WaitForIcon()) << "no icon once the tray started";
    int Said = 0;
    for (const std::string& Entry : LogEntries(Folder.Log))
        Said += Entry.find("no notification area") != std::string::npos;
    EXPECT_EQ(Said, 1);
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(TrayE2E, TheIconComesBackWhenTheTrayHostRestarts) {
    TNotifierFolder Folder(SettingsText(false, 10, false));
    Start(Folder, true, {{"TDSPORT", std::to_string(ClosedPort())}});
    WaitUntilRunning();
    ASSERT_TRUE(WaitForIcon()) << "no icon in the notification area";
    SharedSession().RestartTray();
    const std::optional<TPlace> Place = WaitForIcon();
    ASSERT_TRUE(Place) << "the icon did not come back";
    // Back in the new host, and still answering the pointer.
    Point(*Place);
    XDoTool({"click", "3"});
    EXPECT_TRUE(WaitShown(Settings));

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

namespace {

// Starts dbus-daemon with Options and returns it, with the address it listens on in Address.
std::unique_ptr<TChildProcess> StartBus(const std::vector<std::string>& Options,
                                        const TEnvironment& Env, std::string& Address) {
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> Arguments{"/usr/bin/dbus-daemon", "--nofork",
                                       "--print-address=" + std::to_string(Pipe[1])};
    Arguments.insert(Arguments.end(), Options.begin(), Options.end());
    auto Bus = std::make_unique<TChildProcess>(Arguments, Env, "/dev/null", "/dev/null", Pipe[1]);
    ::close(Pipe[1]);
    Address = FirstLine(Pipe[0]);
    if (Address.empty())
        throw std::runtime_error("dbus-daemon did not start");
    return Bus;
}

// A desktop whose notification area speaks StatusNotifierItem: a session bus of its own with
// a watcher, a host (a GTK panel) and a notification server (dunst) on the shared display,
// and a monitor that records the notifications sent over the bus. Without WithTray the
// watcher and the host wait for StartTray, as a panel that starts late.
class TStatusNotifierDesktop {
public:
    explicit TStatusNotifierDesktop(const std::filesystem::path& Folder, bool WithTray = true)
        : Record((Folder / "bus.txt").string()) {
        Env = SharedSession().Environment(CurrentEnvironment());
        Env["XDG_CONFIG_HOME"] = (Folder / "config").string();
        // GTK would otherwise start accessibility bus daemons that outlive the panel.
        Env["NO_AT_BRIDGE"] = "1";
        std::string Address;
        Bus = StartBus({"--session"}, Env, Address);
        Env["DBUS_SESSION_BUS_ADDRESS"] = Address;

        Monitor = Start(
            {"/usr/bin/dbus-monitor", "--session", "interface='org.freedesktop.Notifications'"},
            Record);
        Notifications = Start({"/usr/bin/dunst"});
        WaitForName("org.freedesktop.Notifications");
        if (WithTray)
            StartTray();
    }

    void StartTray() {
        Watcher = Start({"/usr/bin/status-notifier-watcher"});
        WaitForName("org.kde.StatusNotifierWatcher");
        Host = Start({"/usr/bin/gtk-sni-tray-standalone"});
        if (!WaitFor(
                [&] {
                    return WatcherProperty("IsStatusNotifierHostRegistered").find("boolean true") !=
                           std::string::npos;
                },
                std::chrono::seconds(20)))
            throw std::runtime_error("no StatusNotifierItem host registered");
    }

    const TEnvironment& Environment() const { return Env; }

    // A property of the watcher, as dbus-send prints it.
    std::string WatcherProperty(const std::string& Name) {
        return Send({"--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                     "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                     "string:" + Name});
    }

    // Sends a method call with dbus-send and returns its printed reply.
    std::string Send(std::vector<std::string> Arguments) {
        Arguments.insert(Arguments.begin(), {"/usr/bin/dbus-send", "--session", "--print-reply",
                                             "--reply-timeout=5000"});
        return RunToEnd(Arguments, Env, std::chrono::seconds(10));
    }

    std::string Run(const std::vector<std::string>& Arguments) {
        return RunToEnd(Arguments, Env, std::chrono::seconds(10));
    }

    // What the monitor saw of the notifications so far.
    std::string Recorded() const {
        std::ifstream File(Record);
        std::stringstream Text;
        Text << File.rdbuf();
        return Text.str();
    }

private:
    std::unique_ptr<TChildProcess> Start(const std::vector<std::string>& Arguments,
                                         const std::string& Out = "/dev/null") {
        return std::make_unique<TChildProcess>(Arguments, Env, Out, "/dev/null");
    }

    void WaitForName(const std::string& Name) {
        if (!WaitFor(
                [&] {
                    return Send({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus.NameHasOwner", "string:" + Name})
                               .find("boolean true") != std::string::npos;
                },
                std::chrono::seconds(20)))
            throw std::runtime_error(Name + " did not appear on the bus");
    }

    std::string Record;
    TEnvironment Env;
    std::unique_ptr<TChildProcess> Bus;
    std::unique_ptr<TChildProcess> Monitor;
    std::unique_ptr<TChildProcess> Watcher;
    std::unique_ptr<TChildProcess> Host;
    std::unique_ptr<TChildProcess> Notifications;
};

} // namespace

TEST_F(TrayE2E, OnAStatusNotifierHostTheLeftClickAndTheNotificationsClickOpenTodaysAlerts) {
    TFeedProcess Feed;
    Feed.Serve();
    TNotifierFolder Folder(SettingsText(false, 10, false));
    TStatusNotifierDesktop Desktop(Folder.Path());
    Start(Folder, true,
          {{"DBUS_SESSION_BUS_ADDRESS", Desktop.Environment().at("DBUS_SESSION_BUS_ADDRESS")},
           {"QT_LOGGING_RULES", "qt.qpa.tray=true"}});
    WaitUntilRunning();
    // Qt registers the item under its connection's unique name, the only item on this bus.
    std::string Item;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string Items = Desktop.WatcherProperty("RegisteredStatusNotifierItems");
            const auto Quote = Items.find("string \"");
            if (Quote == std::string::npos)
                return false;
            Item = Items.substr(Quote + 8, Items.find('"', Quote + 8) - Quote - 8);
            return true;
        },
        std::chrono::seconds(20)))
        << "the item was not registered with the watcher\n"
        << Errors(Folder);
    EXPECT_NE(Errors(Folder).find("D-Bus tray available: true"), std::string::npos);

    // The host's left click.
    Desktop.Send({"--dest=" + Item, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate",
                  "int32:5", "int32:5"});
    ASSERT_TRUE(WaitShown(Alerts)) << "the activation did not open Today's Alerts";

    // A check by hand ends in a balloon, which goes out as a notification with a default action.
    ClickIn(Alerts, 110, 357);
    ASSERT_TRUE(WaitFor(
        [&] {
            return Desktop.Recorded().find("No new updates are available") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << Desktop.Recorded();
    const std::string Notified = Desktop.Recorded();
    EXPECT_NE(Notified.find("Manual check complete"), std::string::npos);
    EXPECT_NE(Notified.find("\"default\""), std::string::npos);
    EXPECT_NE(Notified.find("dialog-information"), std::string::npos);
    EXPECT_NE(Notified.find("int32 10000"), std::string::npos);
    ASSERT_TRUE(WaitFor(
        [&] {
            return Desktop.Run({"/usr/bin/dunstctl", "count", "displayed"}) == "1\n";
        },
        std::chrono::seconds(20)));

    // Hidden through its own zone, the window comes back with the notification's default action.
    ClickIn(Alerts, 495, 357);
    ASSERT_TRUE(WaitFor([&] { return !Shown(Alerts); }, std::chrono::seconds(20)));
    Desktop.Run({"/usr/bin/dunstctl", "action", "0"});
    EXPECT_TRUE(WaitShown(Alerts)) << Desktop.Recorded();

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

// A panel that starts after the notifier, as a StatusNotifierItem host (GNOME's extension
// switched on, waybar started late): the notifier said once that there was no notification
// area, and its item comes to the host that appears.
TEST_F(TrayE2E, AStatusNotifierHostThatStartsLateGetsTheItem) {
    const TWithoutTray NoTray;
    TNotifierFolder Folder(SettingsText(false, 10, false));
    TStatusNotifierDesktop Desktop(Folder.Path(), false);
    Start(Folder, true,
          {{"DBUS_SESSION_BUS_ADDRESS", Desktop.Environment().at("DBUS_SESSION_BUS_ADDRESS")},
           {"TDSPORT", std::to_string(ClosedPort())}});
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& Entry : LogEntries(Folder.Log))
                if (Entry.find("no notification area") != std::string::npos)
                    return true;
            return false;
        },
        std::chrono::seconds(20)));

    Desktop.StartTray();
    EXPECT_TRUE(WaitFor(
        [&] {
            return Desktop.WatcherProperty("RegisteredStatusNotifierItems").find("string \"") !=
                   std::string::npos;
        },
        std::chrono::seconds(20)))
        << "the item never came to the host\n"
        << Errors(Folder);
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

// "Today's Alerts" opened from the tray: a row click hides it and opens the row's page, the
// STOP zone ends the program with the queue saved, and after a restart on the same day the
// list holds the same rows.
TEST_F(TrayE2E, TodaysAlertsRowsOpenTheirPagesStopEndsAndARestartKeepsTheRows) {
    TFeedProcess Feed;
    const std::int64_t First = Feed.AddUpdate("Update one", 1, "9");
    const std::int64_t Second = Feed.AddVirus("Virus two", 4);
    Feed.Serve();
    TNotifierFolder Folder("");
    std::ofstream(Folder.Path() / "settings.ini") << SettingsText(false, 10, true, Folder.Tone());
    const std::string FirstPage =
        "https://alerts.velantis.example/update_details.asp?id=" + std::to_string(First);
    const std::string SecondPage =
        "https://alerts.velantis.example/virus_details.asp?id=" + std::to_string(Second);
    // Rows lie from client y 55 down, one per line of about 20 pixels.
    const int FirstRow = 55 + 8;
    const int SecondRow = 55 + 30;

    Start(Folder, true);
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor([&] { return Folder.Plays() == 2; }, std::chrono::seconds(30)))
        << "the two alerts were not listed";
    std::optional<TPlace> Place = WaitForIcon();
    ASSERT_TRUE(Place) << "no icon in the notification area";
    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ClickIn(Alerts, 100, SecondRow);
    EXPECT_TRUE(WaitFor([&] { return !Shown(Alerts); }, std::chrono::seconds(20)));
    EXPECT_TRUE(WaitFor([&] { return Folder.OpenedLinks() == std::vector{SecondPage}; },
                        std::chrono::seconds(20)));

    // The same row again, once the window is back: its page opens again.
    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ClickIn(Alerts, 100, SecondRow);
    EXPECT_TRUE(WaitFor([&] { return !Shown(Alerts); }, std::chrono::seconds(20)));
    EXPECT_TRUE(WaitFor(
        [&] {
            return Folder.OpenedLinks() == std::vector{SecondPage, SecondPage};
        },
        std::chrono::seconds(20)));

    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ClickIn(Alerts, 40, 357); // STOP
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Folder.ReadQueue().size(), 2u);

    Start(Folder, true);
    WaitUntilRunning();
    Place = WaitForIcon();
    ASSERT_TRUE(Place) << "no icon after the restart";
    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ClickIn(Alerts, 100, FirstRow);
    EXPECT_TRUE(
        WaitFor([&] { return Folder.OpenedLinks().size() == 3; }, std::chrono::seconds(20)));
    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ClickIn(Alerts, 100, SecondRow);
    EXPECT_TRUE(
        WaitFor([&] { return Folder.OpenedLinks().size() == 4; }, std::chrono::seconds(20)));
    EXPECT_EQ(Folder.OpenedLinks(), (std::vector{SecondPage, SecondPage, FirstPage, SecondPage}));
    // Nothing was announced again: both were known from today's queue.
    EXPECT_EQ(Folder.Plays(), 2);

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}

namespace {

// The pid of a name's owner on the bus at Address, or -1.
pid_t OwnerOf(const std::string& Name, const TEnvironment& Env) {
    const std::string Reply =
        RunToEnd({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                  "--object-path", "/org/freedesktop/DBus", "--method",
                  "org.freedesktop.DBus.GetConnectionUnixProcessID", Name},
                 Env, std::chrono::seconds(10));
    const auto Number = Reply.find("uint32 ");
    return Number == std::string::npos ? -1 : std::stoi(Reply.substr(Number + 7));
}

// The parent of a process, from /proc.
pid_t ParentOf(pid_t Process) {
    std::ifstream Stat("/proc/" + std::to_string(Process) + "/stat");
    std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
    std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
    char State;
    pid_t Parent = -1;
    Fields >> State >> Parent;
    return Parent;
}

// A process the bus started through zozuzizu-svcman, not a child of the test: ended by the
// stand-in manager's id, which passes the end on, and waited for until the notifier is gone.
// (zozuzizu-svcman itself may stay a zombie of whoever inherited it.)
struct TStartedByTheBus {
    pid_t Notifier = -1;
    pid_t Svcman = -1;
    ~TStartedByTheBus() {
        if (Svcman > 0 && ::kill(Svcman, SIGTERM) == 0)
            WaitFor([this] { return ::kill(Notifier, 0) != 0; }, std::chrono::seconds(30));
    }
};

} // namespace

// Reachable without a tray: /INSTALL wrote the D-Bus service file into the folder's data home,
// which a session bus of the test's own reads its services from. No user manager answers
// there, so the bus starts the notifier through the zozuzizu-svcman beside it; the program lies
// in a folder whose name the service file must quote. A second activation reaches the running
// notifier, through the launcher as GLib's launcher runs it; a second notifier started by hand
// does not take the name from it.
TEST_F(TrayE2E, ActivatingItOverTheSessionBusStartsTheNotifierAndShowsTodaysAlerts) {
    namespace fs = std::filesystem;
    TNotifierFolder Folder(SettingsText(false, 10, false));
    const fs::path Program = Folder.Path() / "Velantis Zozuzizu it's 100% $x";
    fs::create_directories(Program / "Temp");
    for (const auto& [From, To] :
         {std::pair<fs::path, std::string>{Folder.Executable(), "zozuzizu"},
          {ZZ_SVCMAN_EXE, "zozuzizu-svcman"},
          {Folder.Path() / "settings.ini", "settings.ini"}})
        fs::copy_file(From, Program / To);
    TEnvironment Env = SharedSession().Environment(Folder.Environment());
    Env["TDSPORT"] = std::to_string(ClosedPort());
    int Status = -1;
    RunToEnd({(Program / "zozuzizu").string(), "/INSTALL", "/SILENT"}, Env,
             std::chrono::seconds(30), &Status);
    ASSERT_EQ(Status, 0) << "the install run failed";

    const fs::path Config = Folder.Path() / "bus.conf";
    std::ofstream(Config) << "<busconfig><type>session</type><listen>unix:dir="
                          << (Folder.Path() / "run").string() << "</listen><servicedir>"
                          << (Folder.DataHome() / "dbus-1" / "services").string()
                          << "</servicedir><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    std::string Address;
    const std::unique_ptr<TChildProcess> Bus =
        StartBus({"--config-file=" + Config.string()}, Env, Address);
    Env["DBUS_SESSION_BUS_ADDRESS"] = Address;

    const std::string Id = "com.velantis.Zozuzizu";
    TStartedByTheBus Started;
    RunToEnd({"/usr/bin/gdbus", "call", "--session", "--timeout", "60", "--dest", Id,
              "--object-path", "/com/velantis/Zozuzizu", "--method",
              "org.freedesktop.Application.Activate", "{'activation-token': <'zz-token'>}"},
             Env, std::chrono::seconds(90), &Status);
    const pid_t First = OwnerOf(Id, Env);
    ASSERT_GT(First, 0) << "the bus did not start the notifier";
    Started.Notifier = First;
    Started.Svcman = ParentOf(First);
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(First) + "/exe"), Program / "zozuzizu");
    std::ifstream Command("/proc/" + std::to_string(Started.Svcman) + "/comm");
    std::string Parent;
    std::getline(Command, Parent);
    EXPECT_EQ(Parent, "zozuzizu-svcman");
    ASSERT_TRUE(WaitShown(Alerts)) << "the activation did not open Today's Alerts";

    ClickIn(Alerts, 495, 357);
    ASSERT_TRUE(WaitFor([&] { return !Shown(Alerts); }, std::chrono::seconds(20)));
    const fs::path Launcher = Folder.DataHome() / "applications" / (Id + ".desktop");
    RunToEnd({"/usr/bin/gio", "launch", Launcher.string()}, Env, std::chrono::seconds(30), &Status);
    EXPECT_EQ(Status, 0);
    EXPECT_TRUE(WaitShown(Alerts)) << "the launcher did not open Today's Alerts again";
    EXPECT_EQ(OwnerOf(Id, Env), First);

    // A second notifier on the same bus leaves the name to the first and says so in the log.
    Start(Folder, true,
          {{"DBUS_SESSION_BUS_ADDRESS", Address}, {"TDSPORT", std::to_string(ClosedPort())}});
    WaitUntilRunning();
    bool Logged = false;
    WaitFor(
        [&] {
            for (const std::string& Entry : LogEntries(Folder.Log))
                Logged |= Entry.find("Another instance owns " + Id) != std::string::npos;
            return Logged;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(Logged) << "the second notifier did not log the name it found taken";
    EXPECT_EQ(OwnerOf(Id, Env), First);
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}
