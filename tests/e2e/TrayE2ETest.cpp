// The tray icon on an XEmbed notification area (trayer): found where the host embedded it,
// the three user actions through real pointer events, the balloon, and its return after the
// host restarts. Then on a StatusNotifierItem desktop, where the actions come over D-Bus and
// the balloon is a desktop notification.
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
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
    struct TTrayBack {
        ~TTrayBack() {
            if (!SharedSession().HasTray())
                SharedSession().StartTray();
        }
    } TrayBack;
    SharedSession().StopTray();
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

// A desktop whose notification area speaks StatusNotifierItem: a session bus of its own with
// a watcher, a host (a GTK panel) and a notification server (dunst) on the shared display,
// and a monitor that records the notifications sent over the bus.
class TStatusNotifierDesktop {
public:
    explicit TStatusNotifierDesktop(const std::filesystem::path& Folder)
        : Record((Folder / "bus.txt").string()) {
        Env = SharedSession().Environment(CurrentEnvironment());
        Env["XDG_CONFIG_HOME"] = (Folder / "config").string();
        // GTK would otherwise start accessibility bus daemons that outlive the panel.
        Env["NO_AT_BRIDGE"] = "1";
        int Pipe[2];
        if (::pipe(Pipe) != 0)
            throw std::runtime_error("pipe failed");
        Bus = std::make_unique<TChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                     "--print-address=" + std::to_string(Pipe[1])},
            Env, "/dev/null", "/dev/null", Pipe[1]);
        ::close(Pipe[1]);
        std::string Address;
        pollfd Wait{Pipe[0], POLLIN, 0};
        while (::poll(&Wait, 1, 20000) > 0) {
            char Byte;
            if (::read(Pipe[0], &Byte, 1) != 1 || Byte == '\n')
                break;
            Address.push_back(Byte);
        }
        ::close(Pipe[0]);
        if (Address.empty())
            throw std::runtime_error("dbus-daemon did not start");
        Env["DBUS_SESSION_BUS_ADDRESS"] = Address;

        Monitor = Start(
            {"/usr/bin/dbus-monitor", "--session", "interface='org.freedesktop.Notifications'"},
            Record);
        Watcher = Start({"/usr/bin/status-notifier-watcher"});
        WaitForName("org.kde.StatusNotifierWatcher");
        Host = Start({"/usr/bin/gtk-sni-tray-standalone"});
        Notifications = Start({"/usr/bin/dunst"});
        WaitForName("org.freedesktop.Notifications");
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
        WaitFor([&] { return Folder.OpenedLinks().size() == 2; }, std::chrono::seconds(20)));
    Point(*Place);
    XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitShown(Alerts));
    ClickIn(Alerts, 100, SecondRow);
    EXPECT_TRUE(
        WaitFor([&] { return Folder.OpenedLinks().size() == 3; }, std::chrono::seconds(20)));
    EXPECT_EQ(Folder.OpenedLinks(), (std::vector{SecondPage, FirstPage, SecondPage}));
    // Nothing was announced again: both were known from today's queue.
    EXPECT_EQ(Folder.Plays(), 2);

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}
