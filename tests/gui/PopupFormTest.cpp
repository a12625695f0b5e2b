// The popup on the offscreen platform (work area 0,0 1280 × 800): its slide, its close by
// timeout or click, the hover rules, its skin and that it never takes the keyboard focus.
// The 3 ms slide is driven by local event loops: QTest's waits would starve its timer.
#include "ui/PopupForm.h"
#include "alerts/AlertsWindow.h"
#include "alerts/WindowMessages.h"
#include "ui/QtMessageLoop.h"
#include "ui/Skins.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "UrlRecorder.h"

#include "RunUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

using namespace zz;

namespace {

// W and H are the offscreen screen's size, which the work area fills; the popup's 226 × 113 is
// placed against them throughout.
constexpr int W = 1280;
constexpr int H = 800;
// The slide has one place per pixel from x = W to x = W - 226: steps 0 to 226 give 227 places, and
// the last leaves the popup's 226-pixel width flush with the right edge.
constexpr int SlideSteps = 227;
const QColor Fill(251, 251, 91); // level 2
// Show gives every popup this BackColor, and the skin tests expect Fill wherever no band picture
// covers the popup.
constexpr std::uint32_t FillBackColor = 0x005BFBFB;

// Runs the event loop for a while, to show that something does not happen.
void RunFor(int Milliseconds) {
    // A local loop keeps timers and posted events running, as a sleep would not. The single shot
    // is tied to Loop, so it goes away with it.
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

// Stands in for "Today's Alerts": counts the WM_POPUPCLOSED messages it receives.
class TPopupCloseCounter : public TQtMessageWindow<QObject> {
public:
    // Every other message is ignored. The count only changes when the posted message is delivered,
    // which ClosesPosted forces.
    void WindowProc(const TWindowMessage& Message) override {
        if (Message.Msg == WM_POPUPCLOSED)
            ++Closes;
    }
    int Closes = 0;
};

// Records every place the popup takes while it is visible, and when.
class TMoveRecorder : public QObject {
public:
    // The cast holds because Show installs this filter on popups only. Moves while hidden are
    // skipped, so the placement at x = W + 1 before the first step is never recorded. Returning
    // false lets the popup still handle each move.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* Popup = static_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Move && Popup->isVisible()) {
            Places.push_back(Popup->pos());
            LastMove = Clock.elapsed();
        }
        return false;
    }
    std::vector<QPoint> Places;
    // Show restarts this clock, so LastMove and the close times in the tests count from the latest
    // ShowPopup.
    QElapsedTimer Clock;
    qint64 LastMove = 0;
};

std::vector<QPoint> FullSlide() {
    std::vector<QPoint> Places;
    for (int Step = 0; Step < SlideSteps; ++Step)
        Places.emplace_back(W - Step, H - 113 - 10);
    return Places;
}

// Colours must match exactly, so blended edge pixels never count; the scan stops at the first hit.
bool HasPixel(const QImage& Image, const QColor& Colour) {
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixelColor(x, y) == Colour)
                return true;
    return false;
}

class PopupFormTest : public testing::Test {
protected:
    // Sink stands as the alerts window for the whole test and is withdrawn only after the popups
    // are gone.
    void SetUp() override { SetAlertsWindow(&Sink); }
    void TearDown() override {
        // A popup that closed itself is already deleted and its QPointer reads null, and deleting
        // null does nothing.
        for (const QPointer<TPPfrm>& Popup : Popups)
            delete Popup.data();
        SetAlertsWindow(nullptr);
    }

    // The fields are set, and the filter and clock started, before ShowPopup, so the first slide
    // step is already recorded and timed.
    TPPfrm* Show(std::int32_t TimeoutSeconds, std::uint8_t Level = 2,
                 const char* Title = "Security update for Windows XP") {
        auto* Popup = new TPPfrm;
        Popups.emplace_back(Popup);
        Popup->AlertTitle = Title;
        Popup->DetailURL = "https://example.invalid/alerts/42";
        Popup->BackColor = FillBackColor;
        Popup->TimeoutSeconds = TimeoutSeconds;
        Popup->Level = Level;
        Popup->installEventFilter(&Moves);
        Moves.Clock.start();
        Popup->ShowPopup();
        return Popup;
    }

    bool RunUntilSlideEnds() {
        // 227 recorded places mean the slide reached its resting corner.
        return RunUntil([&] { return Moves.Places.size() >= SlideSteps; });
    }

    static QLabel* Memo(TPPfrm* Popup) { return Popup->findChild<QLabel*>("DescriptionMemo"); }

    static void Enter(TPPfrm* Popup) {
        // The event is sent straight to the text label, synchronously, so the hover reaction has
        // run when this returns; the position only needs to lie inside the label.
        QEnterEvent Event(QPointF(100, 20), QPointF(100, 20), QPointF(100, 20));
        QCoreApplication::sendEvent(Memo(Popup), &Event);
    }

    static void Leave(TPPfrm* Popup) {
        QEvent Event(QEvent::Leave);
        QCoreApplication::sendEvent(Memo(Popup), &Event);
    }

    // Posted like the window system's input, so that the popup's deleteLater is honoured by
    // the event loop that delivers the click.
    static void Click(QWidget* Target, QPointF At) {
        // The release carries no buttons held, as after a real click. postEvent takes ownership of
        // both events.
        const QPointF Global = Target->mapToGlobal(At);
        QCoreApplication::postEvent(Target, new QMouseEvent(QEvent::MouseButtonPress, At, Global,
                                                            Qt::LeftButton, Qt::LeftButton,
                                                            Qt::NoModifier));
        QCoreApplication::postEvent(Target,
                                    new QMouseEvent(QEvent::MouseButtonRelease, At, Global,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    int ClosesPosted() {
        // Delivers what has been posted so far, so a close message that is posted but not yet
        // delivered still counts.
        QCoreApplication::sendPostedEvents();
        return Sink.Closes;
    }

    TPopupCloseCounter Sink;
    // Records what the popup asks the desktop to open; the click tests read Opened and set OnOpen.
    TUrlRecorder Browser;
    TMoveRecorder Moves;
    // QPointer lets TearDown tell popups that closed themselves from those still open.
    std::vector<QPointer<TPPfrm>> Popups;
};

} // namespace

TEST_F(PopupFormTest, SlidesInPixelByPixelThenClosesAfterItsTimeoutAndPostsOnce) {
    QPointer<TPPfrm> Popup = Show(1);
    EXPECT_FALSE(Popup->isVisible()) << "visible before the first slide step";
    // Before the first step the popup waits one pixel past the right edge, at y = H - 113 - 10 =
    // 677, the height where it will come to rest.
    EXPECT_EQ(Popup->geometry(), QRect(W + 1, H - 123, 226, 113));
    EXPECT_EQ(Popup->windowTitle(), "Security update for Windows XP");
    qint64 Closed = 0;
    // Closing deletes the popup, so its destroyed signal marks the close on the recorder's clock.
    QObject::connect(Popup, &QObject::destroyed, [&] { Closed = Moves.Clock.elapsed(); });

    ASSERT_TRUE(RunUntil([&] { return Popup.isNull(); })) << "the popup never closed";
    // Exactly the slide's steps: from x = W, one pixel at a time, to the right edge.
    EXPECT_EQ(Moves.Places, FullSlide());
    // 226 intervals of 3 ms make 678 ms. Nine tenths of that, 610 ms, allows for timer slack while
    // still rejecting a hurried slide.
    EXPECT_GE(Moves.LastMove, (SlideSteps - 1) * 3 * 9 / 10);
    // The countdown starts at the end of the slide.
    EXPECT_GE(Closed - Moves.LastMove, 900);
    EXPECT_EQ(ClosesPosted(), 1);
    // A further 50 ms of events must bring no second close message.
    RunFor(50);
    EXPECT_EQ(ClosesPosted(), 1);
}

TEST_F(PopupFormTest, PointerOnTheTextHoldsTheCountdownAndLeavingStartsAFullOne) {
    QPointer<TPPfrm> Popup = Show(1);
    ASSERT_TRUE(RunUntilSlideEnds());
    Enter(Popup);
    EXPECT_EQ(Memo(Popup)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // 1500 ms is half again the 1 s timeout, so the popup survives only if hovering held the
    // countdown.
    RunFor(1500);
    ASSERT_FALSE(Popup.isNull()) << "closed while the pointer rested on the text";
    EXPECT_EQ(ClosesPosted(), 0);

    QElapsedTimer SinceLeave;
    SinceLeave.start();
    Leave(Popup);
    EXPECT_EQ(Memo(Popup)->palette().color(QPalette::WindowText),
              QGuiApplication::palette().color(QPalette::WindowText));
    ASSERT_TRUE(RunUntil([&] { return Popup.isNull(); })) << "the popup never closed";
    // At least 900 ms after leaving means the countdown restarted at its full second rather than
    // resuming what was left.
    EXPECT_GE(SinceLeave.elapsed(), 900);
    EXPECT_EQ(ClosesPosted(), 1);
}

TEST_F(PopupFormTest, PointerEnteringDuringTheSlideDoesNotHoldTheCountdownStartedAtItsEnd) {
    QPointer<TPPfrm> Popup = Show(1);
    // The first recorded place means the slide is under way, so the pointer enters mid-slide.
    ASSERT_TRUE(RunUntil([&] { return !Moves.Places.empty(); }));
    Enter(Popup);
    EXPECT_EQ(Memo(Popup)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The popup still closes by itself: an enter during the slide holds nothing, so the countdown
    // started at the slide's end runs out.
    ASSERT_TRUE(RunUntil([&] { return Popup.isNull(); })) << "the popup never closed";
    EXPECT_EQ(Moves.Places, FullSlide());
    EXPECT_EQ(ClosesPosted(), 1);
}

TEST_F(PopupFormTest, AClickOnTheTextDuringTheSlideOpensTheDetailPageAndClosesAtOnce) {
    QPointer<TPPfrm> Popup = Show(1);
    ASSERT_TRUE(RunUntil([&] { return Moves.Places.size() >= 10; }));
    // Only the text takes clicks.
    Click(Popup, QPointF(5, 5));
    ASSERT_TRUE(RunUntil([&] { return Moves.Places.size() >= 20; }));
    EXPECT_TRUE(Browser.Opened.empty());

    std::size_t PlacesAtClick = 0;
    // Snapshots the number of places at the moment the page opens, to check below that the popup
    // moved no further after it.
    Browser.OnOpen = [&] { PlacesAtClick = Moves.Places.size(); };
    Click(Memo(Popup), QPointF(100, 40));
    ASSERT_TRUE(RunUntil([&] { return Popup.isNull(); })) << "the popup stayed";
    EXPECT_EQ(Browser.Opened, QStringList{"https://example.invalid/alerts/42"});
    EXPECT_EQ(Moves.Places.size(), PlacesAtClick) << "the slide went on";
    // Fewer than 227 places prove the click landed before the slide finished.
    EXPECT_LT(PlacesAtClick, std::size_t{SlideSteps});
    EXPECT_EQ(ClosesPosted(), 1);
    RunFor(50);
    EXPECT_EQ(ClosesPosted(), 1);
}

TEST_F(PopupFormTest, WithoutAUsableTimeoutThePopupStaysUntilClicked) {
    // 0 and less never close; a huge value is cut to the longest interval, not wrapped.
    const std::int32_t Timeouts[] = {0, -1, INT32_MAX};
    std::vector<QPointer<TPPfrm>> Shown;
    for (std::int32_t Timeout : Timeouts)
        Shown.emplace_back(Show(Timeout));
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(Shown.begin(), Shown.end(),
                           [](const QPointer<TPPfrm>& Popup) { return Popup->x() == W - 226; });
    }));
    // For a usable timeout, entering and leaving would start a full countdown, so this also checks
    // that hovering arms none here.
    for (const QPointer<TPPfrm>& Popup : Shown) {
        Enter(Popup);
        Leave(Popup);
    }
    // 1200 ms outlasts any one-second countdown.
    RunFor(1200);
    for (std::size_t i = 0; i < Shown.size(); ++i) {
        ASSERT_FALSE(Shown[i].isNull()) << "timeout " << Timeouts[i];
        Click(Memo(Shown[i]), QPointF(10, 10));
    }
    EXPECT_TRUE(RunUntil([&] {
        return std::all_of(Shown.begin(), Shown.end(),
                           [](const QPointer<TPPfrm>& Popup) { return Popup.isNull(); });
    }));
    // There is one close per click, three in all.
    EXPECT_EQ(ClosesPosted(), 3);
}

TEST_F(PopupFormTest, APopupDestroyedWhileOpenPostsNothing) {
    QPointer<TPPfrm> Shown = Show(1);
    // Shown is at rest and Sliding is mid-slide when both are deleted, so both phases are covered.
    ASSERT_TRUE(RunUntil([&] { return Shown->x() == W - 226; }));
    QPointer<TPPfrm> Sliding = Show(1);
    ASSERT_TRUE(RunUntil([&] { return Sliding->isVisible(); }));
    delete Shown.data();
    delete Sliding.data();
    RunFor(50);
    EXPECT_EQ(ClosesPosted(), 0);
}

TEST_F(PopupFormTest, TheBandsCarryTheLevelsPicturesAndNoneOutsideOneToFour) {
    // 0, 5 and 255 lie outside the levels that have pictures; Show(0) keeps each popup open for
    // the whole check.
    for (int Level : {0, 1, 2, 3, 4, 5, 255}) {
        SCOPED_TRACE(Level);
        TPPfrm* Popup = Show(0, static_cast<std::uint8_t>(Level), "Short");
        const QPixmap Top = PopupTopImage(Level);
        const QPixmap Bottom = PopupBottomImage(Level);
        const QPixmap Left = PopupLeftImage(Level);
        auto* TopImage = Popup->findChild<QLabel*>("TopImage");
        auto* BottomImage = Popup->findChild<QLabel*>("BottomImage");
        auto* LeftImage = Popup->findChild<QLabel*>("LeftImage");
        EXPECT_EQ(TopImage->pixmap().toImage(), Top.toImage());
        EXPECT_EQ(BottomImage->pixmap().toImage(), Bottom.toImage());
        EXPECT_EQ(LeftImage->pixmap().toImage(), Left.toImage());
        // The bands are laid out from the pictures' own sizes: the bottom band ends at the popup's
        // foot, and the left band fills the height between. With a 54-pixel top and a 16-pixel
        // bottom, the left band starts at 54 and is 113 - 54 - 16 = 43 high.
        EXPECT_EQ(TopImage->geometry(), QRect(0, 0, 226, Top.height()));
        EXPECT_EQ(BottomImage->geometry(), QRect(0, 113 - Bottom.height(), 226, Bottom.height()));
        EXPECT_EQ(LeftImage->geometry(),
                  QRect(0, Top.height(), Left.width(), 113 - Top.height() - Bottom.height()));
        EXPECT_EQ(Memo(Popup)->geometry(), QRect(24, 51, 201, 51));

        const QImage Shot = Popup->grab().toImage();
        // A plain-fill point of the text area, over the bottom band.
        EXPECT_EQ(Shot.pixelColor(220, 99), Fill);
        // Levels 1 to 4 have pictures over the bands. For the others, each band point must show
        // the plain fill, so nothing was drawn there.
        if (Level >= 1 && Level <= 4)
            continue;
        // The points lie in the top band, its right side, the left band and the bottom band.
        for (QPoint Band : {QPoint(5, 5), QPoint(200, 30), QPoint(5, 70), QPoint(100, 110)})
            EXPECT_EQ(Shot.pixelColor(Band), Fill) << Band.x() << "," << Band.y();
    }
}

TEST_F(PopupFormTest, TheTextIsWrappedInPlaceAndTurnsBlueUnderThePointer) {
    const char* Long = "A title far too long for the popup's text area, which wraps it at its "
                       "width and hides what does not fit instead of scrolling or growing";
    QPointer<TPPfrm> Popup = Show(0, 2, Long);
    // Show(0) keeps the popup open, and waiting for visibility makes sure the first slide step has
    // placed it.
    ASSERT_TRUE(RunUntil([&] { return Popup->isVisible(); }));
    QLabel* Text = Memo(Popup);
    EXPECT_EQ(Text->text(), Long);
    EXPECT_TRUE(Text->wordWrap());
    EXPECT_EQ(Text->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Text->geometry(), QRect(24, 51, 201, 51));
    EXPECT_EQ(Popup->size(), QSize(226, 113));

    const QColor WindowText = QGuiApplication::palette().color(QPalette::WindowText);
    const QColor Blue(0, 0, 255);
    // Colours are compared exactly: before hovering the text uses the palette's window text colour
    // and no blue, after Enter the reverse, and Leave restores it.
    QImage Shot = Text->grab().toImage();
    EXPECT_TRUE(HasPixel(Shot, WindowText));
    EXPECT_FALSE(HasPixel(Shot, Blue));
    Enter(Popup);
    Shot = Text->grab().toImage();
    EXPECT_TRUE(HasPixel(Shot, Blue));
    EXPECT_FALSE(HasPixel(Shot, WindowText));
    Leave(Popup);
    Shot = Text->grab().toImage();
    EXPECT_TRUE(HasPixel(Shot, WindowText));
    EXPECT_FALSE(HasPixel(Shot, Blue));
}

// The offscreen platform activates every window it shows, so the popup's part is checked: it
// asks the window system not to activate or focus it, and nothing in it takes the focus.
TEST_F(PopupFormTest, ThePopupAsksNeverToTakeTheKeyboardFocus) {
    QPointer<TPPfrm> Popup = Show(0);
    const Qt::WindowFlags Flags = Popup->windowFlags();
    for (Qt::WindowType Flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(Flags.testFlag(Flag)) << Flag;
    EXPECT_TRUE(Popup->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_TRUE(RunUntilSlideEnds());
    Enter(Popup);
    Leave(Popup);
    // After hovering, nothing in the popup holds the focus.
    EXPECT_EQ(Popup->focusWidget(), nullptr);
    EXPECT_EQ(Popup->focusPolicy(), Qt::NoFocus);
    for (const QWidget* Part : Popup->findChildren<QWidget*>())
        EXPECT_EQ(Part->focusPolicy(), Qt::NoFocus) << Part->objectName().toStdString();
    // No caret and no selection in the text.
    EXPECT_EQ(Memo(Popup)->textInteractionFlags(), Qt::NoTextInteraction);
}
