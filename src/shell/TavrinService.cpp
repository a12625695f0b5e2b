#include "shell/TavrinService.h"

#include "common/AppConst.h"
#include "shell/Application.h"
#include "shell/Artwork.h"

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

} // namespace

TTavrinService::TTavrinService()
    : imgList{SeverityImage(1), SeverityImage(2), SeverityImage(3), SeverityImage(4)},
      TodayIconList{TodayImage(0), TodayImage(1), TodayImage(2), TodayImage(3), TodayImage(4)},
      TrayIcon(ApplicationIcon()) {
    TrayIcon.setToolTip(QString::fromUtf8(EventSourceName.data(), EventSourceName.size()));
    // Without a display (an install run from a terminal) there is no notification area.
    if (!RunsWithoutDisplay())
        TrayIcon.show();
}

void TTavrinService::SetTrayImage(int TodayImage) {
    const bool Known = TodayImage >= 0 && TodayImage < static_cast<int>(TodayIconList.size());
    TrayIcon.setIcon(Known ? TodayIconList[static_cast<std::size_t>(TodayImage)] : QIcon());
}

void TTavrinService::ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                                 int TimeoutSeconds) {
    TrayIcon.showMessage(QString::fromStdString(Title).left(MaxBalloonTitle),
                         QString::fromStdString(Text).left(MaxBalloonText), BalloonIcon(IconType),
                         TimeoutSeconds * 1000);
}

} // namespace zz
