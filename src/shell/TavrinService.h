// The service object: the tray icon and the two image lists that the windows and the
// dispatcher draw from. Created first at start-up, destroyed last at exit; destroying it
// removes the tray icon.
#pragma once

#include <QIcon>
#include <QSystemTrayIcon>

#include <array>
#include <string>

namespace zz {

class TTavrinService {
public:
    TTavrinService();

    // Index 0 to 4 into TodayIconList; anything else shows an empty image.
    void SetTrayImage(int TodayImage);
    // Shows a balloon at the tray icon; title and text are cut as the notification area cuts
    // them (63 and 255 characters).
    void ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                     int TimeoutSeconds);

    // Severity images: image n − 1 stands for level n.
    const std::array<QIcon, 4> imgList;
    // Tray images of today's level (see TodayImage).
    const std::array<QIcon, 5> TodayIconList;
    QSystemTrayIcon TrayIcon;
};

} // namespace zz
