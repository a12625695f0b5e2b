// Where the dispatcher's announcements appear on the desktop: popups, rows of "Today's
// Alerts", the tray image and balloons.
#pragma once

#include "ui/NotificationPorts.h"

#include <QPointer>

#include <vector>

namespace zz {

class TAlertsForm;
class TPPfrm;
class TTavrinService;

class TDesktopAnnouncer : public IAnnouncer {
public:
    TDesktopAnnouncer(TTavrinService& Service, TAlertsForm& AlertsForm);

    void ShowPopup(const TPopupData& Data) override;
    void AddListRow(const std::string& Caption, int ImageIndex,
                    const std::string& DetailURL) override;
    void SetTrayImage(int TodayImage) override;
    void ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                     int TimeoutSeconds) override;
    void KeepQueue() override;

    // Destroys the popups still open; they post nothing.
    void DestroyPopups();

private:
    TTavrinService& Service;
    TAlertsForm& AlertsForm;
    // Popups close and destroy themselves; the guarded pointers then read null.
    std::vector<QPointer<TPPfrm>> Popups;
};

} // namespace zz
