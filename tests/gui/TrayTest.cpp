// The tray icon's reactions, driven by the signals Qt's tray emits, on either kind of tray.
#include "alerts/AlertsQueue.h"
#include "settings/Paths.h"
#include "shell/Artwork.h"
#include "shell/TavrinService.h"
#include "ui/AlertsForm.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace zz;

namespace {

QImage Picture(const QIcon& Icon) {
    return Icon.pixmap(16, 16).toImage();
}

struct TReaction {
    QSystemTrayIcon::ActivationReason Reason;
    TTrayHost Host;
    int Settings;
    int Alerts;
};

class TrayTest : public testing::TestWithParam<TReaction> {
protected:
    std::unique_ptr<TTavrinService> Service(TTrayHost Host) {
        auto Made = std::make_unique<TTavrinService>(Host);
        Made->ShowSettings = [this] { ++SettingsShown; };
        Made->ShowAlerts = [this] { ++AlertsShown; };
        return Made;
    }

    int SettingsShown = 0;
    int AlertsShown = 0;
};

} // namespace

TEST_P(TrayTest, ActivationOpensItsWindowOnly) {
    const TReaction Case = GetParam();
    const auto Tray = Service(Case.Host);
    emit Tray->TrayIcon->activated(Case.Reason);
    EXPECT_EQ(SettingsShown, Case.Settings);
    EXPECT_EQ(AlertsShown, Case.Alerts);
}

// XEmbed reports a right press as Context and every left press as Trigger, a double-click
// after it; a StatusNotifierItem host reports a left click as Trigger and never a double-click,
// and a right press as Context where it asks the item (a host that shows the item's menu
// instead never reports it).
constexpr TTrayHost XEmbed = TTrayHost::XEmbed;
constexpr TTrayHost Asks = TTrayHost::StatusNotifier;
constexpr TTrayHost Menu = TTrayHost::StatusNotifierMenu;
INSTANTIATE_TEST_SUITE_P(Reactions, TrayTest,
                         testing::Values(TReaction{QSystemTrayIcon::Context, XEmbed, 1, 0},
                                         TReaction{QSystemTrayIcon::DoubleClick, XEmbed, 0, 1},
                                         TReaction{QSystemTrayIcon::Trigger, XEmbed, 0, 0},
                                         TReaction{QSystemTrayIcon::MiddleClick, XEmbed, 0, 0},
                                         TReaction{QSystemTrayIcon::Unknown, XEmbed, 0, 0},
                                         TReaction{QSystemTrayIcon::Context, Asks, 1, 0},
                                         TReaction{QSystemTrayIcon::Trigger, Asks, 0, 1},
                                         TReaction{QSystemTrayIcon::MiddleClick, Asks, 0, 0},
                                         TReaction{QSystemTrayIcon::Trigger, Menu, 0, 1},
                                         TReaction{QSystemTrayIcon::MiddleClick, Menu, 0, 0}));

TEST_F(TrayTest, TheIconShowsTheHintAndTheApplicationPictureUntilTodaysImageIsSet) {
    const auto Tray = Service(XEmbed);
    EXPECT_EQ(Tray->TrayIcon->toolTip(), "Velantis Zozuzizu");
    EXPECT_FALSE(Tray->TrayIcon->contextMenu());
    EXPECT_EQ(Picture(Tray->TrayIcon->icon()), Picture(ApplicationIcon()));
    Tray->SetTrayImage(2);
    EXPECT_EQ(Picture(Tray->TrayIcon->icon()), Picture(Tray->TodayIconList[2]));
    EXPECT_NE(Picture(Tray->TodayIconList[2]), Picture(ApplicationIcon()));
}

TEST_F(TrayTest, ABalloonClickOpensTodaysAlertsOnEitherTray) {
    for (const TTrayHost Host : {XEmbed, Asks, Menu}) {
        const auto Tray = Service(Host);
        emit Tray->TrayIcon->messageClicked();
    }
    EXPECT_EQ(AlertsShown, 3);
    EXPECT_EQ(SettingsShown, 0);
}

// Where the host shows only the item's menu, the menu is the way to both windows; where every
// button reaches the item, there is no menu, so that the right button opens the settings.
TEST_F(TrayTest, OnlyAHostThatShowsTheItemsMenuGetsOneAndItsEntriesOpenTheWindows) {
    for (const TTrayHost Host : {XEmbed, Asks})
        EXPECT_FALSE(Service(Host)->TrayIcon->contextMenu());
    const auto Tray = Service(Menu);
    QMenu* Entries = Tray->TrayIcon->contextMenu();
    ASSERT_TRUE(Entries);
    const QList<QAction*> Actions = Entries->actions();
    ASSERT_EQ(Actions.size(), 2);
    EXPECT_EQ(Actions[0]->text(), "Today's Alerts");
    EXPECT_EQ(Actions[1]->text(), "Settings");
    Actions[0]->trigger();
    EXPECT_EQ(AlertsShown, 1);
    EXPECT_EQ(SettingsShown, 0);
    Actions[1]->trigger();
    EXPECT_EQ(SettingsShown, 1);
}

// Without a notification area the icon waits for one; balloons still reach the user.
TEST_F(TrayTest, WithoutANotificationAreaThereIsNoIconYet) {
    EXPECT_FALSE(Service(TTrayHost::Absent)->TrayIcon);
}

TEST(TrayWindowsTest, ADoubleClickOnAnOpenTodaysAlertsKeepsItAsItIs) {
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    InitPathsAt(Folder.path().toStdString());
    QDir(Folder.path()).mkpath("Temp");
    AlertsQueue.SetLength(0);
    TTavrinService Tray(TTrayHost::XEmbed);
    TAlertsForm Alerts(Tray.imgList, {[] {}, [] {}});
    Tray.ShowAlerts = [&Alerts] { Alerts.ShowForm(); };

    emit Tray.TrayIcon->activated(QSystemTrayIcon::DoubleClick);
    ASSERT_TRUE(Alerts.isVisible());
    Alerts.AddRow("Kept", 0, "https://alerts.velantis.example/update_details.asp?id=1");
    Alerts.move(40, 30);
    emit Tray.TrayIcon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Alerts.isVisible());
    EXPECT_EQ(Alerts.pos(), QPoint(40, 30));
    EXPECT_EQ(Alerts.findChild<QTreeWidget*>()->topLevelItemCount(), 1);
}
