#include "shell/TavrinService.h"

#include "common/AppConst.h"
#include "shell/Application.h"
#include "shell/Artwork.h"
#include "shell/EventLog.h"

#include <QCursor>
#include <QString>

namespace zz {

namespace {

constexpr qsizetype MaxBalloonTitle = 63;
constexpr qsizetype MaxBalloonText = 255;

QSystemTrayIcon::MessageIcon BalloonIcon(int IconType) {
    switch (IconType) {
    case 1:
        return QSystemTrayIcon::Information;
    case 2:
        return QSystemTrayIcon::Warning;
    case 3:
        return QSystemTrayIcon::Critical;
    default:
        return QSystemTrayIcon::NoIcon;
    }
}

void Run(const std::function<void()>& Action) {
    if (Action)
        Action();
}

} // namespace

TTavrinService::TTavrinService(TTrayHost Host)
    : imgList{SeverityImage(1), SeverityImage(2), SeverityImage(3), SeverityImage(4)},
      TodayIconList{TodayImage(0), TodayImage(1), TodayImage(2), TodayImage(3), TodayImage(4)},
      Host(Host), Image(ApplicationIcon()) {
    Menu.addAction(QStringLiteral("Today's Alerts"), [this] { Run(ShowAlerts); });
    Menu.addAction(QStringLiteral("Settings"), [this] { Run(ShowSettings); });
    if (Host != TTrayHost::Absent) {
        MakeTrayIcon(Host);
        return;
    }
    // Without a display (an install run from a terminal) there is no notification area.
    if (RunsWithoutDisplay())
        return;
    ChooseBalloons();
    LogEvent("The desktop shows no notification area: the alerts are announced without the "
             "tray icon, which appears once a notification area starts.",
             1);
    HostWatch = std::make_unique<TTrayHostWatch>([this](TTrayHost Appeared) {
        MakeTrayIcon(Appeared);
        HostWatch.release()->deleteLater();
    });
}

void TTavrinService::ChooseBalloons() {
    if (Host == TTrayHost::XEmbed)
        Notifications.reset();
    else if (!Notifications)
        Notifications =
            std::make_unique<TDesktopNotifications>([this] { TrayIconBalloonHintClick(); });
}

void TTavrinService::MakeTrayIcon(TTrayHost Shown) {
    Host = Shown;
    ChooseBalloons();
    TrayIcon = std::make_unique<QSystemTrayIcon>(Image);
    TrayIcon->setToolTip(QString::fromUtf8(EventSourceName.data(), EventSourceName.size()));
    // Set before the icon is shown: a host reads the item's menu when the item registers.
    if (Host == TTrayHost::StatusNotifierMenu)
        TrayIcon->setContextMenu(&Menu);
    QObject::connect(
        TrayIcon.get(), &QSystemTrayIcon::activated, TrayIcon.get(),
        [this](QSystemTrayIcon::ActivationReason Reason) { TrayIconActivated(Reason); });
    // Qt also reports a press on the icon itself as a click on the balloon shown beside it.
    QObject::connect(TrayIcon.get(), &QSystemTrayIcon::messageClicked, TrayIcon.get(), [this] {
        if (!TrayIcon->geometry().contains(QCursor::pos()))
            TrayIconBalloonHintClick();
    });
    if (!RunsWithoutDisplay())
        TrayIcon->show();
}

void TTavrinService::SetTrayImage(int TodayImage) {
    const bool Known = TodayImage >= 0 && TodayImage < static_cast<int>(TodayIconList.size());
    Image = Known ? TodayIconList[static_cast<std::size_t>(TodayImage)] : QIcon();
    if (TrayIcon)
        TrayIcon->setIcon(Image);
}

void TTavrinService::ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                                 int TimeoutSeconds) {
    const QString CutTitle = QString::fromStdString(Title).left(MaxBalloonTitle);
    const QString CutText = QString::fromStdString(Text).left(MaxBalloonText);
    if (Notifications)
        Notifications->Show(CutTitle, CutText, IconType, TimeoutSeconds * 1000);
    else if (TrayIcon)
        TrayIcon->showMessage(CutTitle, CutText, BalloonIcon(IconType), TimeoutSeconds * 1000);
}

// Qt reports a press of the right button as Context and a press of the left one as Trigger
// (the first press of a double-click included); a StatusNotifierItem host reports a left click
// as Trigger and has no double-click.
void TTavrinService::TrayIconActivated(QSystemTrayIcon::ActivationReason Reason) {
    switch (Reason) {
    case QSystemTrayIcon::Context:
        TrayIconMouseDown(Qt::RightButton);
        break;
    case QSystemTrayIcon::DoubleClick:
        TrayIconDblClick();
        break;
    case QSystemTrayIcon::Trigger:
        if (Host != TTrayHost::XEmbed)
            TrayIconDblClick();
        else
            TrayIconMouseDown(Qt::LeftButton);
        break;
    case QSystemTrayIcon::MiddleClick:
        TrayIconMouseDown(Qt::MiddleButton);
        break;
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void TTavrinService::TrayIconMouseDown(Qt::MouseButton Button) {
    if (Button == Qt::RightButton)
        Run(ShowSettings);
}

void TTavrinService::TrayIconDblClick() {
    Run(ShowAlerts);
}

void TTavrinService::TrayIconBalloonHintClick() {
    Run(ShowAlerts);
}

} // namespace zz
