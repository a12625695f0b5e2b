// The tray icon's reactions, driven by the signals Qt's tray emits, on either kind of tray.
#include "alerts/AlertsQueue.h"
#include "settings/Paths.h"
#include "shell/Artwork.h"
#include "shell/TavrinService.h"
#include "ui/AlertsForm.h"

#include <QDir>
#include <QImage>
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
    bool StatusNotifier;
    int Settings;
    int Alerts;
};

class TrayTest : public testing::TestWithParam<TReaction> {
protected:
    std::unique_ptr<TTavrinService> Service(bool StatusNotifier) {
        auto Made = std::make_unique<TTavrinService>(StatusNotifier);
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
    const auto Tray = Service(Case.StatusNotifier);
    emit Tray->TrayIcon.activated(Case.Reason);
    EXPECT_EQ(SettingsShown, Case.Settings);
    EXPECT_EQ(AlertsShown, Case.Alerts);
}

// XEmbed reports a right press as Context and every left press as Trigger, a double-click
// after it; a StatusNotifierItem host reports a left click as Trigger and never a double-click.
INSTANTIATE_TEST_SUITE_P(Reactions, TrayTest,
                         testing::Values(TReaction{QSystemTrayIcon::Context, false, 1, 0},
                                         TReaction{QSystemTrayIcon::DoubleClick, false, 0, 1},
                                         TReaction{QSystemTrayIcon::Trigger, false, 0, 0},
                                         TReaction{QSystemTrayIcon::MiddleClick, false, 0, 0},
                                         TReaction{QSystemTrayIcon::Unknown, false, 0, 0},
                                         TReaction{QSystemTrayIcon::Context, true, 1, 0},
                                         TReaction{QSystemTrayIcon::Trigger, true, 0, 1},
                                         TReaction{QSystemTrayIcon::MiddleClick, true, 0, 0}));

TEST_F(TrayTest, TheIconShowsTheHintAndTheApplicationPictureUntilTodaysImageIsSet) {
    const auto Tray = Service(false);
    EXPECT_EQ(Tray->TrayIcon.toolTip(), "Velantis Zozuzizu");
    EXPECT_FALSE(Tray->TrayIcon.contextMenu());
    EXPECT_EQ(Picture(Tray->TrayIcon.icon()), Picture(ApplicationIcon()));
    Tray->SetTrayImage(2);
    EXPECT_EQ(Picture(Tray->TrayIcon.icon()), Picture(Tray->TodayIconList[2]));
    EXPECT_NE(Picture(Tray->TodayIconList[2]), Picture(ApplicationIcon()));
}

TEST_F(TrayTest, ABalloonClickOpensTodaysAlertsOnEitherTray) {
    for (const bool StatusNotifier : {false, true}) {
        const auto Tray = Service(StatusNotifier);
        emit Tray->TrayIcon.messageClicked();
    }
    EXPECT_EQ(AlertsShown, 2);
    EXPECT_EQ(SettingsShown, 0);
}

TEST(TrayWindowsTest, ADoubleClickOnAnOpenTodaysAlertsKeepsItAsItIs) {
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    InitPathsAt(Folder.path().toStdString());
    QDir(Folder.path()).mkpath("Temp");
    AlertsQueue.SetLength(0);
    TTavrinService Tray(false);
    TAlertsForm Alerts(Tray.imgList, {[] {}, [] {}});
    Tray.ShowAlerts = [&Alerts] { Alerts.ShowForm(); };

    emit Tray.TrayIcon.activated(QSystemTrayIcon::DoubleClick);
    ASSERT_TRUE(Alerts.isVisible());
    Alerts.AddRow("Kept", 0, "https://alerts.velantis.example/update_details.asp?id=1");
    Alerts.move(40, 30);
    emit Tray.TrayIcon.activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Alerts.isVisible());
    EXPECT_EQ(Alerts.pos(), QPoint(40, 30));
    EXPECT_EQ(Alerts.findChild<QTreeWidget*>()->topLevelItemCount(), 1);
}
