// The alert dispatcher: turns the records of AlertsQueue not yet announced into popups or list
// rows, paced by CheckTimer, with a sound for each, today's level on the tray icon, and a
// balloon after a check started by hand. Main thread only.
#pragma once

#include "alerts/AlertItem.h"
#include "alerts/AlertsQueue.h"

#include <array>
#include <cstdint>
#include <string>

namespace zz {

// Running average of the levels announced by popup since the program started.
extern std::uint32_t TodayLevel;

// Popup background per level 1 to 4 (index level - 1), as 0x00BBGGRR.
inline constexpr std::array<std::uint32_t, 4> LevelColors = {0x00FBEBDD, 0x005BFBFB, 0x00D8E3FB,
                                                             0x00E2E2FB};

inline constexpr int BalloonTimeoutSeconds = 10;

// WM_ALERTSCHECKED. WParam 100: the check was started by hand; LParam 1: it found rows.
void HandleThreadCompletion(std::intptr_t WParam, std::intptr_t LParam);
// WM_POPUPCLOSED.
void HandleUpdates();
// Tick of CheckTimer: announces the next record (popup mode) or all new records (list mode).
void CheckTimerTimer();

// Announces the records of Queue without Shown in index order: in popup mode the first of them,
// in list mode all of them. Returns true.
bool ProcessQueue(TAlertsQueue& Queue);
// Sound, list row, today's level, tray image and popup for one record, which it marks Shown.
void ShowAlert(TAlertItem& Alert);
// Appends the record's row to the list of "Today's Alerts".
void AddAlertToList(TAlertItem Alert);
// Shows TodayLevel on the tray icon.
void UpdateTrayIcon();
// Plays Sounds.SoundFile to its end when sounds are on; every failure is ignored.
void PlayAlertSound();
// A balloon tip at the tray icon for BalloonTimeoutSeconds.
void ShowBalloon(const std::string& Title, const std::string& Text, int IconType);

} // namespace zz
