/*
 * Puts the dispatcher's announcements on the desktop. Popups are created here and tracked by
 * guarded pointers. List rows go to the alerts form. Tray images and balloons go to the service.
 * Keeping the queue saves it to its file.
 */
#include "shell/DesktopAnnouncer.h"

#include "alerts/QueueFile.h"
#include "shell/TavrinService.h"
#include "ui/AlertsForm.h"
#include "ui/PopupForm.h"

#include <algorithm>

namespace zz {

TDesktopAnnouncer::TDesktopAnnouncer(TTavrinService& Service, TAlertsForm& AlertsForm)
    : Service(Service), AlertsForm(AlertsForm) {}

void TDesktopAnnouncer::ShowPopup(const TPopupData& Data) {
    // Entries of popups that already destroyed themselves are dropped first, so the list does not
    // grow with every popup shown.
    std::erase_if(Popups, [](const QPointer<TPPfrm>& Popup) { return Popup.isNull(); });
    // Created without a parent; the popup destroys itself, or DestroyPopups deletes it.
    auto* Popup = new TPPfrm;
    Popup->AlertTitle = Data.AlertTitle;
    Popup->DetailURL = Data.DetailURL;
    Popup->BackColor = Data.BackColor;
    Popup->TimeoutSeconds = Data.TimeoutSeconds;
    Popup->Level = Data.Level;
    Popups.emplace_back(Popup);
    Popup->ShowPopup();
}

void TDesktopAnnouncer::AddListRow(const std::string& Caption, int ImageIndex,
                                   const std::string& DetailURL) {
    AlertsForm.AddRow(Caption, ImageIndex, DetailURL);
}

void TDesktopAnnouncer::SetTrayImage(int TodayImage) {
    Service.SetTrayImage(TodayImage);
}

void TDesktopAnnouncer::ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                                    int TimeoutSeconds) {
    Service.ShowBalloon(Title, Text, IconType, TimeoutSeconds);
}

void TDesktopAnnouncer::KeepQueue() {
    SaveQueue();
}

void TDesktopAnnouncer::DestroyPopups() {
    // A popup that is already gone reads null here, and deleting null does nothing.
    for (const QPointer<TPPfrm>& Popup : Popups)
        delete Popup.data();
    Popups.clear();
}

} // namespace zz
