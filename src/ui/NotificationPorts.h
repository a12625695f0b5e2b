// What the dispatcher and the scheduler need of the windows, the timers, the sound and the
// clock. The "Today's Alerts" window implements the announcer, owns the two timers and hands
// all of them over once, when it is created.
#pragma once

#include <cstdint>
#include <string>

namespace zz {

class IClock;
class ISoundPlayer;

// The data a popup is created with.
struct TPopupData {
    std::string AlertTitle;
    std::string DetailURL;
    std::uint32_t BackColor = 0; // 0x00BBGGRR; 0 when the record's level has no colour
    std::int32_t TimeoutSeconds = 0;
    std::uint8_t Level = 0; // the record's Alert byte as stored, even outside 1 to 4
};

// Balloon icon types; the numbers are those of QSystemTrayIcon::MessageIcon.
inline constexpr int BalloonInformation = 1;
inline constexpr int BalloonWarning = 2;

// The windows' side of an announcement. Any of these may run the event loop, in which a worker's
// MergeResults can grow AlertsQueue and move its records: callers pass copies, never views into
// a record.
class IAnnouncer {
public:
    virtual ~IAnnouncer() = default;
    // Creates a popup and shows it; the popup posts WM_POPUPCLOSED itself when it closes.
    virtual void ShowPopup(const TPopupData& Data) = 0;
    // Appends a row to the list of "Today's Alerts"; ImageIndex 0 to 3 into the severity images.
    virtual void AddListRow(const std::string& Caption, int ImageIndex,
                            const std::string& DetailURL) = 0;
    // TodayImage 0 to 4 into today's images; -1 sets an empty image.
    virtual void SetTrayImage(int TodayImage) = 0;
    // Replaces any balloon shown before.
    virtual void ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                             int TimeoutSeconds) = 0;
    // Saves today's queue at once: it changed in a way that an end without the exit path (a
    // kill, a power cut, the display gone) must not undo, or its alerts would come again.
    virtual void KeepQueue() = 0;
};

// A timer whose tick handler runs on the main thread. It ticks every Interval until disabled;
// the next wait starts only when the handler has returned.
class ITimer {
public:
    virtual ~ITimer() = default;
    // Starts a full wait; enabling an enabled timer changes nothing, its pending tick keeps its
    // time.
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(std::int32_t Milliseconds) = 0;
    virtual std::int32_t Interval() const = 0;
};

struct TNotificationPorts {
    IAnnouncer* Announcer = nullptr;
    ITimer* CheckTimer = nullptr;
    ITimer* SchedulerTimer = nullptr;
    ISoundPlayer* SoundPlayer = nullptr;
    IClock* Clock = nullptr;
};

// Called by the "Today's Alerts" window when it is created, before anything is announced or
// scheduled; all five must stay alive while the program runs.
void SetNotificationPorts(const TNotificationPorts& Ports);
const TNotificationPorts& NotificationPorts();

} // namespace zz
