// The windows on two monitors whose primary one does not lie at the desktop's origin: the popup
// slides in at the primary screen's bottom right and "Today's Alerts" is centred on it.
#include "WindowTestMain.h"

#include "alerts/AlertsWindow.h"
#include "alerts/WindowMessages.h"
#include "ui/AlertsForm.h"
#include "ui/PopupForm.h"
#include "ui/QtMessageLoop.h"

#include "RunUntil.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zz;

namespace {

// The offscreen platform makes the left one of these primary.
constexpr const char* Screens = R"({ "synchronousWindowSystemEvents": true,
  "windowFrameMargins": false,
  "screens": [ { "name": "PRIMARY", "x": 1280, "y": 0, "width": 1280, "height": 800 },
               { "name": "RIGHT", "x": 2560, "y": 0, "width": 1920, "height": 1080 } ] })";

// Registered as the alerts window while the popup test runs; its WindowProc discards every message
// it gets.
class TPopupCloseSink : public TQtMessageWindow<QObject> {
public:
    void WindowProc(const TWindowMessage&) override {}
};

class TPlaceRecorder : public QObject {
public:
    // Records the popup's position at each Move event only once it is visible, so moves made while
    // it is hidden are not counted; returning false lets the popup still handle the event.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* Popup = static_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Move && Popup->isVisible())
            Places.push_back(Popup->pos());
        return false;
    }
    std::vector<QPoint> Places;
};

TEST(TwoScreens, ThePrimaryScreenLiesAwayFromTheOrigin) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    // Matches the Screens layout: the primary sits at x 1280, so its origin is not the desktop's.
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(1280, 0, 1280, 800));
}

TEST(TwoScreens, ThePopupSlidesInAtThePrimaryScreensBottomRight) {
    TPopupCloseSink Sink;
    SetAlertsWindow(&Sink);
    QPointer<TPPfrm> Popup = new TPPfrm;
    TPlaceRecorder Moves;
    Popup->installEventFilter(&Moves);
    Popup->AlertTitle = "Security update";
    Popup->TimeoutSeconds = 0;
    Popup->Level = 1;
    Popup->ShowPopup();
    EXPECT_EQ(Popup->pos(), QPoint(2561, 677));
    ASSERT_TRUE(RunUntil([&] { return Moves.Places.size() >= 227; }));
    // The first recorded place is the primary's right edge, 1280 + 1280 = 2560, and the last is
    // 226 pixels left of it, at 2334.
    EXPECT_EQ(Moves.Places.front(), QPoint(2560, 677));
    EXPECT_EQ(Moves.Places.back(), QPoint(2560 - 226, 677));
    // The popup is deleted while the sink is still registered, and the registration is cleared
    // before the sink leaves scope.
    delete Popup.data();
    SetAlertsWindow(nullptr);
}

TEST(TwoScreens, TodaysAlertsIsCentredOnThePrimaryScreen) {
    std::array<QIcon, 4> Images;
    TAlertsForm Form(Images, TAlertsFormActions{[] {}, [] {}});
    Form.ShowForm();
    // The expected place implies a 533 by 378 form: x = 1280 + 747 / 2 = 1653 with integer
    // division, and y = 422 / 2 = 211.
    EXPECT_EQ(Form.pos(), QPoint(1280 + (1280 - 533) / 2, (800 - 378) / 2));
}

} // namespace

int main(int argc, char** argv) {
    return RunWindowTests(argc, argv, Screens);
}
