// The running notifier's windows and application object on the offscreen platform.
#include "alerts/AlertsQueue.h"
#include "alerts/AlertsWindow.h"
#include "alerts/QueueFile.h"
#include "alerts/WindowMessages.h"
#include "settings/Paths.h"
#include "shell/Application.h"
#include "ui/AlertsForm.h"
#include "ui/PopupForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace zz;

namespace {

// Throws from its handler for the first event, handles the others.
class TThrowingObject : public QObject {
public:
    bool event(QEvent* Event) override {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        if (Handled++ == 0)
            throw std::runtime_error("Handler failed");
        return true;
    }
    int Handled = 0;
};

// Runs the event loop until Condition holds, at most 10 s.
template <typename TCondition> bool RunUntil(TCondition Condition) {
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Condition())
            Loop.quit();
    });
    QTimer::singleShot(10000, &Loop, &QEventLoop::quit);
    Poll.start(5);
    Loop.exec();
    return Condition();
}

// Stands in for "Today's Alerts": counts the WM_POPUPCLOSED messages it receives.
class TPopupCloseCounter : public QObject {
public:
    bool event(QEvent* Event) override {
        if (Event->type() != WM_POPUPCLOSED)
            return QObject::event(Event);
        ++Closes;
        return true;
    }
    int Closes = 0;
};

TAlertItem Record(const char* Title, std::uint32_t ID) {
    TAlertItem Item{};
    SetTitle(Item, Title);
    Item.Alert = 2;
    Item.ID = ID;
    return Item;
}

class WindowsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        InitPathsAt(Folder.path().toStdString());
        QDir(Folder.path()).mkdir("Temp");
        AlertsQueue.SetLength(0);
    }
    void TearDown() override { AlertsQueue.SetLength(0); }

    QTemporaryDir Folder;
    std::array<QIcon, 4> Images;
};

} // namespace

TEST(Application, AnErrorEscapingAHandlerIsLoggedAndTheLoopGoesOn) {
    auto& App = static_cast<TApplication&>(*QCoreApplication::instance());
    std::vector<std::string> Logged;
    App.LogError = [&Logged](std::string_view Message) { Logged.emplace_back(Message); };
    TThrowingObject Target;
    QCoreApplication::postEvent(&Target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&Target, new QEvent(QEvent::User));
    EXPECT_TRUE(RunUntil([&] { return Target.Handled == 2; }));
    EXPECT_EQ(Logged, std::vector<std::string>{"Handler failed"});
    App.LogError = nullptr;
}

TEST_F(WindowsTest, TheAlertsWindowReceivesChecksWhileItLivesAndSavesTheQueueWhenDestroyed) {
    AlertsQueue.Append(Record("Kept", 5));
    auto* Form = new TAlertsForm(Images, {[] {}, [] {}});
    EXPECT_EQ(AlertsWindow(), Form);
    EXPECT_TRUE(Form->isHidden());
    EXPECT_EQ(Form->windowTitle(), "Today's Alerts");
    delete Form;
    EXPECT_EQ(AlertsWindow(), nullptr);
    TAlertsQueue Saved;
    ASSERT_TRUE(ReadQueueFile(GetQueueFileName(), Saved));
    ASSERT_EQ(Saved.Length(), 1u);
    EXPECT_EQ(TitleOf(Saved[0]), "Kept");
}

TEST_F(WindowsTest, TheStopCommandSavesTheQueueThenReportsTheServiceStopped) {
    AlertsQueue.Append(Record("First", 1));
    AlertsQueue.Append(Record("Second", 2));
    std::size_t SavedWhenStopped = 0;
    int Stops = 0;
    TAlertsForm Form(Images, {[&] {
                                  TAlertsQueue Saved;
                                  ReadQueueFile(GetQueueFileName(), Saved);
                                  SavedWhenStopped = Saved.Length();
                                  ++Stops;
                              },
                              [] {}});
    Form.StopLabelClick();
    EXPECT_EQ(Stops, 1);
    EXPECT_EQ(SavedWhenStopped, 2u);
}

TEST_F(WindowsTest, APopupSitsAboveTheBottomRightOfTheWorkAreaAndPostsItsCloseOnce) {
    TPopupCloseCounter Sink;
    SetAlertsWindow(&Sink);
    QPointer<TPPfrm> Popup = new TPPfrm;
    Popup->AlertTitle = "Security update for Windows XP";
    Popup->BackColor = 0x005BFBFB;
    Popup->TimeoutSeconds = 1;
    Popup->Level = 2;
    Popup->ShowPopup();
    EXPECT_TRUE(Popup->isVisible());
    EXPECT_EQ(Popup->geometry(), QRect(1280 - 226, 800 - 113 - 10, 226, 113));
    EXPECT_EQ(Popup->grab().toImage().pixelColor(5, 5), QColor(251, 251, 91));
    EXPECT_TRUE(RunUntil([&] { return Popup.isNull(); })) << "the popup never closed";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Sink.Closes, 1);
    SetAlertsWindow(nullptr);
}

TEST_F(WindowsTest, APopupDestroyedAtExitPostsNothing) {
    TPopupCloseCounter Sink;
    SetAlertsWindow(&Sink);
    auto* Popup = new TPPfrm;
    Popup->TimeoutSeconds = 1;
    Popup->ShowPopup();
    delete Popup;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Sink.Closes, 0);
    SetAlertsWindow(nullptr);
}

TEST(Application, TheWindowSystemIsChosenFromTheSessionUnlessTheUserChoseOne) {
    const struct {
        const char* Display;
        const char* Wayland;
        const char* Chosen;   // QT_QPA_PLATFORM before
        const char* Platform; // and after
    } Cases[] = {
        {":1", "wayland-0", nullptr, "xcb"},       // XWayland, to place the popups
        {nullptr, "wayland-0", nullptr, nullptr},  // Wayland alone: Qt's own choice
        {":1", nullptr, nullptr, nullptr},         // X11: Qt's own choice
        {nullptr, nullptr, nullptr, "offscreen"},  // a terminal without any display
        {":1", "wayland-0", "wayland", "wayland"}, // the user's choice stands
    };
    const QByteArray Saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                qgetenv("QT_QPA_PLATFORM")};
    const char* Names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const auto& Case : Cases) {
        const char* Values[] = {Case.Display, Case.Wayland, Case.Chosen};
        for (int i = 0; i < 3; ++i)
            Values[i] ? qputenv(Names[i], Values[i]) : qunsetenv(Names[i]);
        ChooseWindowSystem();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM")
                                                               : QByteArray("(unset)"),
                  Case.Platform ? QByteArray(Case.Platform) : QByteArray("(unset)"))
            << (Case.Display ? Case.Display : "-") << " " << (Case.Wayland ? Case.Wayland : "-");
    }
    for (int i = 0; i < 3; ++i)
        Saved[i].isNull() ? qunsetenv(Names[i]) : qputenv(Names[i], Saved[i]);
}
