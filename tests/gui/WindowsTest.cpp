// The running notifier's windows and application object on the offscreen platform.
#include "alerts/AlertsQueue.h"
#include "alerts/AlertsWindow.h"
#include "alerts/QueueFile.h"
#include "settings/Paths.h"
#include "shell/Application.h"
#include "ui/AlertsForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QTemporaryDir>
#include <QTimer>

#include "RunUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace zz;

namespace {

// Throws from its handler for the first event, handles the others.
class TThrowingObject : public QObject {
public:
    // Only QEvent::User events are counted, and others go to QObject so the object still behaves
    // normally. Handled is raised before the throw, so after the two posted events it is 2 even
    // though the first one threw.
    bool event(QEvent* Event) override {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        if (Handled++ == 0)
            throw std::runtime_error("Handler failed");
        return true;
    }
    int Handled = 0;
};

// A queue item with the given title and ID and Alert fixed at 2, enough for a saved queue file to
// hold something recognisable.
TAlertItem Record(const char* Title, std::uint32_t ID) {
    TAlertItem Item{};
    SetTitle(Item, Title);
    Item.Alert = 2;
    Item.ID = ID;
    return Item;
}

class WindowsTest : public testing::Test {
protected:
    // Points the notifier's paths into a fresh temporary folder with its Temp subfolder. It also
    // empties the shared AlertsQueue so no test sees another test's items.
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        InitPathsAt(Folder.path().toStdString());
        QDir(Folder.path()).mkdir("Temp");
        AlertsQueue.SetLength(0);
    }
    // AlertsQueue is global, so it is emptied again after each test as well.
    void TearDown() override { AlertsQueue.SetLength(0); }

    QTemporaryDir Folder;
    // Four empty icons handed to each TAlertsForm.
    std::array<QIcon, 4> Images;
};

} // namespace

// Two user events are posted to one object, and the first throws. The test passes only if the
// exception reaches LogError once, with its message, and the event loop still delivers the second
// event.
TEST(Application, AnErrorEscapingAHandlerIsLoggedAndTheLoopGoesOn) {
    // The running application must be a TApplication, and the cast does not check it.
    auto& App = static_cast<TApplication&>(*QCoreApplication::instance());
    std::vector<std::string> Logged;
    App.LogError = [&Logged](std::string_view Message) { Logged.emplace_back(Message); };
    TThrowingObject Target;
    QCoreApplication::postEvent(&Target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&Target, new QEvent(QEvent::User));
    EXPECT_TRUE(RunUntil([&] { return Target.Handled == 2; }));
    EXPECT_EQ(Logged, std::vector<std::string>{"Handler failed"});
    // LogError captures the local Logged by reference, so it is cleared before Logged goes out of
    // scope.
    App.LogError = nullptr;
}

// While the form exists, AlertsWindow() returns it. Deleting it clears that pointer and leaves the
// queue, here one item, in the queue file.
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

// The first callback reads the queue file back at the moment the stop is reported, so a count of 2
// shows the save happened before the report.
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

// Each row sets or unsets DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, calls ChooseWindowSystem
// and checks QT_QPA_PLATFORM afterwards.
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
    // qgetenv gives a null array for an unset variable, which lets the restore below tell an unset
    // variable from one set to an empty value.
    const QByteArray Saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                qgetenv("QT_QPA_PLATFORM")};
    const char* Names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const auto& Case : Cases) {
        const char* Values[] = {Case.Display, Case.Wayland, Case.Chosen};
        for (int i = 0; i < 3; ++i)
            Values[i] ? qputenv(Names[i], Values[i]) : qunsetenv(Names[i]);
        ChooseWindowSystem();
        // '(unset)' stands for a missing variable on both sides, so an unset result and an empty
        // one are not mistaken for each other.
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM")
                                                               : QByteArray("(unset)"),
                  Case.Platform ? QByteArray(Case.Platform) : QByteArray("(unset)"))
            << (Case.Display ? Case.Display : "-") << " " << (Case.Wayland ? Case.Wayland : "-");
    }
    // Puts the three variables back as they were before the test.
    for (int i = 0; i < 3; ++i)
        Saved[i].isNull() ? qunsetenv(Names[i]) : qputenv(Names[i], Saved[i]);
}
