// The service object: the tray icon and the two image lists that the windows and the
// dispatcher draw from. Created first at start-up, destroyed last at exit; destroying it
// removes the tray icon.
#pragma once

#include "shell/DesktopNotifications.h"
#include "shell/TrayHost.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace zz {

class TTavrinService {
public:
    // Host: the notification area the icon goes into, DesktopTrayHost() but for tests. Without
    // one (Absent, on a display) the absence is logged and the icon is made when one appears.
    explicit TTavrinService(TTrayHost Host);

    // Index 0 to 4 into TodayIconList; anything else shows an empty image.
    void SetTrayImage(int TodayImage);
    // Shows a balloon at the tray icon; title and text are cut as the notification area cuts
    // them (63 and 255 characters). A balloon still shown is replaced.
    void ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                     int TimeoutSeconds);

    // The tray icon's user actions.
    void TrayIconActivated(QSystemTrayIcon::ActivationReason Reason);
    void TrayIconMouseDown(Qt::MouseButton Button);
    void TrayIconDblClick();
    void TrayIconBalloonHintClick();

    // Severity images: image n − 1 stands for level n.
    const std::array<QIcon, 4> imgList;
    // Tray images of today's level (see TodayImage).
    const std::array<QIcon, 5> TodayIconList;
    // Empty while the desktop has no notification area.
    std::unique_ptr<QSystemTrayIcon> TrayIcon;
    // Show the settings dialog and "Today's Alerts"; set once the windows exist.
    std::function<void()> ShowSettings;
    std::function<void()> ShowAlerts;

private:
    // Balloons go out as desktop notifications unless an XEmbed tray draws them.
    void ChooseBalloons();
    void MakeTrayIcon(TTrayHost Shown);

    TTrayHost Host;
    // The image the icon shows, kept for an icon made later.
    QIcon Image;
    // For hosts that show only the item's menu: its entries open the two windows.
    QMenu Menu;
    // Set unless the icon is on an XEmbed tray: StatusNotifierItem hosts report no double-click
    // and draw no balloons, so a left click opens "Today's Alerts" and balloons go out as
    // desktop notifications, as they do while there is no notification area at all.
    std::unique_ptr<TDesktopNotifications> Notifications;
    std::unique_ptr<TTrayHostWatch> HostWatch;
};

} // namespace zz
