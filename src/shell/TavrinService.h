// The service object: the tray icon and the two image lists that the windows and the
// dispatcher draw from. Created first at start-up, destroyed last at exit; destroying it
// removes the tray icon.
#pragma once

#include "shell/DesktopNotifications.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace zz {

// True when Qt shows the tray icon as a StatusNotifierItem: on a display, with a host registered.
bool StatusNotifierTray();

class TTavrinService {
public:
    // StatusNotifier: the result of StatusNotifierTray(), given for tests to choose.
    explicit TTavrinService(bool StatusNotifier);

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
    QSystemTrayIcon TrayIcon;
    // Show the settings dialog and "Today's Alerts"; set once the windows exist.
    std::function<void()> ShowSettings;
    std::function<void()> ShowAlerts;

private:
    // Set when the icon is a StatusNotifierItem: such hosts report no double-click and show no
    // balloons, so a left click opens "Today's Alerts" and balloons go out as notifications.
    std::unique_ptr<TDesktopNotifications> Notifications;
};

} // namespace zz
