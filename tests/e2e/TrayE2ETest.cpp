// The tray icon on an XEmbed notification area (trayer): found where the host embedded it,
// the three user actions through real pointer events, and its return after the host restarts.
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <csignal>
#include <optional>
#include <sstream>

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
