// A popup on a real X server: where it comes to rest in a work area the test sets, its level's
// colour on the screen, and a click that opens the alert's page.
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <csignal>

using namespace zz;
using namespace zz::e2e;

namespace {

class PopupE2E : public TNotifierTest {};

} // namespace

TEST_F(PopupE2E, APopupRestsAboveTheWorkAreasCornerInItsColourAndAClickOpensItsPage) {
    TFeedProcess Feed;
    const std::int64_t ID = Feed.AddUpdate("Update one", 2, "9");
    Feed.Serve();
    // As a panel at the bottom would leave it: 40 pixels short of the screen's 800.
    SetWorkArea(SharedSession(), 0, 0, 1280, 760);
    // A window the user is typing in, which keeps the keyboard while the popup comes.
    const TEnvironment Display = SharedSession().Environment(CurrentEnvironment());
    TChildProcess Typing({"/usr/bin/xmessage", "-geometry", "+100+100", "typing here"}, Display,
                         "/dev/null", "/dev/null");
    std::string TypingId;
    ASSERT_TRUE(WaitFor(
        [&] {
            TypingId =
                RunToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^xmessage$"},
                         Display, std::chrono::seconds(10));
            return !TypingId.empty();
        },
        std::chrono::seconds(20)));
    TypingId = TypingId.substr(0, TypingId.find('\n'));
    RunToEnd({"/usr/bin/xdotool", "windowfocus", "--sync", TypingId}, Display,
             std::chrono::seconds(10));
    const auto Focused = [&] {
        const std::string Id =
            RunToEnd({"/usr/bin/xdotool", "getwindowfocus"}, Display, std::chrono::seconds(10));
        return Id.substr(0, Id.find('\n'));
    };
    ASSERT_EQ(Focused(), TypingId);

    TNotifierFolder Folder(SettingsText(true, 30, false));
    Start(Folder, true);
    WaitUntilRunning();

    std::string Place;
    EXPECT_TRUE(WaitFor(
        [&] {
            Place = WindowPlace(SharedSession(), 226, 113, "Update one");
            return Place == "+1054+637";
        },
        std::chrono::seconds(30)))
        << "the popup is at " << Place;
    EXPECT_EQ(Focused(), TypingId) << "the popup took the keyboard";
    // The text area's background beside the short title: level 2's yellow.
    EXPECT_EQ(ScreenPixel(SharedSession(), 1054 + 215, 637 + 90), "FBFB5B");

    RunToEnd({"/usr/bin/xdotool", "mousemove", "1167", "710", "click", "1"},
             SharedSession().Environment(CurrentEnvironment()), std::chrono::seconds(10));
    const std::string Page =
        "https://alerts.velantis.example/update_details.asp?id=" + std::to_string(ID);
    EXPECT_TRUE(WaitFor([&] { return Folder.OpenedLinks() == std::vector<std::string>{Page}; },
                        std::chrono::seconds(20)));
    // Only the service reports to the service manager: what it starts cannot claim to be it.
    EXPECT_NE(Folder.OpenerEnvironment().find("PATH="), std::string::npos);
    EXPECT_EQ(Folder.OpenerEnvironment().find("NOTIFY_SOCKET="), std::string::npos);
    // Without a user service manager the page opens as it always did.
    EXPECT_TRUE(Folder.ScopeArguments().empty());
    EXPECT_TRUE(WaitFor([&] { return VisibleWindows(SharedSession(), 226, 113).empty(); },
                        std::chrono::seconds(20)))
        << "the popup stayed after its click";

    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    RunToEnd({"/usr/bin/xprop", "-root", "-remove", "_NET_WORKAREA"},
             SharedSession().Environment(CurrentEnvironment()), std::chrono::seconds(10));
}

// Panels at the top or the left move the work area's origin, and the popup follows it there.
TEST_F(PopupE2E, APopupRestsAtTheBottomRightOfAWorkAreaWhateverItsOrigin) {
    struct TCase {
        int X, Y, Width, Height;
        const char* Place;
    };
    TFeedProcess Feed;
    Feed.AddUpdate("Update one", 2, "9");
    Feed.Serve();
    const TEnvironment Display = SharedSession().Environment(CurrentEnvironment());
    for (const TCase& Case : {TCase{0, 32, 1280, 728, "+1054+637"},    // top and bottom panels
                              TCase{48, 0, 1200, 800, "+1022+677"}}) { // a panel at the left
        SCOPED_TRACE(Case.Place);
        SetWorkArea(SharedSession(), Case.X, Case.Y, Case.Width, Case.Height);
        TNotifierFolder Folder(SettingsText(true, 30, false));
        Start(Folder, true);
        WaitUntilRunning();
        std::string Place;
        EXPECT_TRUE(WaitFor(
            [&] {
                Place = WindowPlace(SharedSession(), 226, 113, "Update one");
                return Place == Case.Place;
            },
            std::chrono::seconds(30)))
            << "the popup is at " << Place;
        Notifier->Signal(SIGTERM);
        EXPECT_EQ(ExitCode(), 0);
        RunToEnd({"/usr/bin/xprop", "-root", "-remove", "_NET_WORKAREA"}, Display,
                 std::chrono::seconds(10));
    }
}

// Under a user service manager the browser starts in a scope of its own, so that stopping the
// service does not take it and its tabs along; it starts with no signal blocked.
TEST_F(PopupE2E, UnderAUserManagerTheClickOpensThePageInAScopeOfItsOwn) {
    TFeedProcess Feed;
    const std::int64_t ID = Feed.AddUpdate("Update one", 2, "9");
    Feed.Serve();
    TNotifierFolder Folder(SettingsText(true, 30, false));
    Folder.AnswerAsUserManager();
    Start(Folder, true);
    WaitUntilRunning();
    // Once the popup rests, a click on its text.
    ASSERT_TRUE(
        WaitFor([&] { return WindowPlace(SharedSession(), 226, 113, "Update one") == "+1054+677"; },
                std::chrono::seconds(30)));
    RunToEnd({"/usr/bin/xdotool", "mousemove", "1167", "750", "click", "1"},
             SharedSession().Environment(CurrentEnvironment()), std::chrono::seconds(10));
    const std::string Page =
        "https://alerts.velantis.example/update_details.asp?id=" + std::to_string(ID);
    EXPECT_TRUE(WaitFor([&] { return Folder.OpenedLinks() == std::vector<std::string>{Page}; },
                        std::chrono::seconds(20)));
    EXPECT_EQ(Folder.ScopeArguments(),
              (std::vector<std::string>{"--user", "--scope", "--quiet", "--", "xdg-open", Page}));
    EXPECT_NE(Folder.OpenerEnvironment().find("SigBlk:\t0000000000000000"), std::string::npos)
        << Folder.OpenerEnvironment();
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
}
