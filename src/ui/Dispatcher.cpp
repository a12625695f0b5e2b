#include "ui/Dispatcher.h"

#include "alerts/CheckForAlerts.h"
#include "platform/SoundPlayer.h"
#include "settings/SettingsRecords.h"
#include "ui/NotificationPorts.h"

namespace zz {

std::uint32_t TodayLevel = 0;

namespace {

constexpr std::intptr_t ManualCheck = 100;
constexpr std::intptr_t FoundRows = 1;

// Images 0 to 3 of today's images stand for levels 1 to 4, image 4 for level 0.
int TodayImageOf(std::uint32_t Level) {
    if (Level == 0)
        return 4;
    if (Level <= 4)
        return static_cast<int>(Level) - 1;
    return -1;
}

} // namespace

void HandleThreadCompletion(std::intptr_t WParam, std::intptr_t LParam) {
    AnalyzeThread = nullptr;
    if (LParam == FoundRows) {
        // The merged rows are known from now on, and never fetched again today.
        NotificationPorts().Announcer->KeepQueue();
        NotificationPorts().CheckTimer->Enable();
    }
    if (WParam == ManualCheck && LParam == FoundRows)
        ShowBalloon("Manual check complete",
                    "New updates available\rClick to see updates or virus information",
                    BalloonWarning);
    if (WParam == ManualCheck && LParam == 0)
        ShowBalloon("Manual check complete", "No new updates are available", BalloonInformation);
}

void HandleUpdates() {
    NotificationPorts().CheckTimer->Enable();
}

void CheckTimerTimer() {
    ITimer& CheckTimer = *NotificationPorts().CheckTimer;
    // Records are announced in index order, so a shown last record means nothing is left.
    if (AlertMethod.AlertUser && (AlertsQueue.Empty() || AlertsQueue[AlertsQueue.High()].Shown)) {
        CheckTimer.Disable();
        return;
    }
    CheckTimer.Disable();
    ProcessQueue(AlertsQueue);
}

bool ProcessQueue(TAlertsQueue& Queue) {
    const bool PopupMode = AlertMethod.AlertUser;
    bool Unsaved = false;
    // By index, reading the length afresh: the queue may grow while the walk runs.
    for (std::size_t Index = 0; Index < Queue.Length(); ++Index) {
        if (Queue[Index].Shown)
            continue;
        if (PopupMode) {
            ShowAlert(Queue[Index]);
            break;
        }
        PlayAlertSound();
        Queue[Index].Shown = 1;
        AddAlertToList(Queue[Index]);
        // A sound takes its time, in which the process may be ended: what was announced is kept
        // before the next one plays. Without sounds the whole batch is kept at once.
        if (Sounds.PlaySound)
            NotificationPorts().Announcer->KeepQueue();
        else
            Unsaved = true;
    }
    if (Unsaved)
        NotificationPorts().Announcer->KeepQueue();
    return true;
}

void ShowAlert(TAlertItem& Alert) {
    // The sound never runs the event loop, so Alert is still in place after it.
    PlayAlertSound();
    Alert.Shown = 1;
    // The announcer may run the event loop, in which a worker's MergeResults can grow
    // AlertsQueue and move its records: from here on only this copy is read.
    const TAlertItem Item = Alert;
    NotificationPorts().Announcer->KeepQueue();
    AddAlertToList(Item);
    TodayLevel = (AlertLevelOf(Item.Alert) + TodayLevel) / 2;
    UpdateTrayIcon();

    TPopupData Popup;
    Popup.TimeoutSeconds = AlertMethod.PopupTimeout;
    if (Item.Alert >= 1 && Item.Alert <= 4)
        Popup.BackColor = LevelColors[Item.Alert - 1];
    Popup.Level = Item.Alert;
    Popup.DetailURL = DetailURLOf(Item);
    Popup.AlertTitle = std::string(TitleOf(Item));
    NotificationPorts().Announcer->ShowPopup(Popup);
}

void AddAlertToList(TAlertItem Alert) {
    NotificationPorts().Announcer->AddListRow(std::string(TitleOf(Alert)),
                                              AlertLevelOf(Alert.Alert) - 1, DetailURLOf(Alert));
}

void UpdateTrayIcon() {
    NotificationPorts().Announcer->SetTrayImage(TodayImageOf(TodayLevel));
}

void PlayAlertSound() {
    if (!Sounds.PlaySound)
        return;
    try {
        NotificationPorts().SoundPlayer->Play(Sounds.SoundFile);
    } catch (...) {
        // A sound that cannot play must not stop the announcement.
    }
}

void ShowBalloon(const std::string& Title, const std::string& Text, int IconType) {
    NotificationPorts().Announcer->ShowBalloon(Title, Text, IconType, BalloonTimeoutSeconds);
}

} // namespace zz
