// Stand-ins for the windows, timers, sound and clock of the notification subsystem, for tests
// that drive the dispatcher and the scheduler without a display.
#pragma once

#include "platform/LocalClock.h"
#include "platform/SoundPlayer.h"
#include "ui/NotificationPorts.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct TListRow {
    std::string Caption;
    int ImageIndex;
    std::string DetailURL;
    bool operator==(const TListRow&) const = default;
};

// Writes every announcement and every sound, in order, as one line each into Lines.
class TRecordingAnnouncer final : public zz::IAnnouncer, public zz::ISoundPlayer {
public:
    std::vector<std::string> Lines;
    std::vector<zz::TPopupData> Popups;
    std::vector<TListRow> Rows;
    // Runs at the start of every announcer call, as the event loop might.
    std::function<void()> DuringCall;
    // Thrown by Play when set.
    bool SoundFails = false;
    // The number of Lines at each save of the queue.
    std::vector<std::size_t> SavedAt;

    void ShowPopup(const zz::TPopupData& Data) override {
        Call();
        Lines.push_back("popup " + Data.AlertTitle);
        Popups.push_back(Data);
    }
    void AddListRow(const std::string& Caption, int ImageIndex,
                    const std::string& DetailURL) override {
        Call();
        Lines.push_back("row " + Caption);
        Rows.push_back({Caption, ImageIndex, DetailURL});
    }
    void SetTrayImage(int TodayImage) override {
        Call();
        Lines.push_back("tray " + std::to_string(TodayImage));
    }
    void ShowBalloon(const std::string& Title, const std::string& Text, int IconType,
                     int TimeoutSeconds) override {
        Call();
        Lines.push_back("balloon " + Title + "|" + Text + "|" + std::to_string(IconType) + "|" +
                        std::to_string(TimeoutSeconds));
    }
    void KeepQueue() override { SavedAt.push_back(Lines.size()); }
    void Silence() override { Lines.push_back("silence"); }
    void Play(const std::string& Sound) override {
        Lines.push_back("sound " + Sound);
        if (SoundFails)
            throw std::runtime_error("no sound device");
    }

private:
    void Call() {
        if (DuringCall)
            DuringCall();
    }
};

// A timer that never ticks by itself: the test calls the handler while Enabled.
class TFakeTimer final : public zz::ITimer {
public:
    bool On = false;
    std::int32_t Milliseconds = 1000;
    // "disable", "interval N", "enable", in call order.
    std::vector<std::string> Calls;

    void Enable() override {
        Calls.push_back("enable");
        On = true;
    }
    void Disable() override {
        Calls.push_back("disable");
        On = false;
    }
    bool Enabled() const override { return On; }
    void SetInterval(std::int32_t Value) override {
        Calls.push_back("interval " + std::to_string(Value));
        Milliseconds = Value;
    }
    std::int32_t Interval() const override { return Milliseconds; }
};

// The local wall clock, set by the test; milliseconds since 1970-01-01 00:00 of that clock.
class TFakeClock final : public zz::IClock {
public:
    std::chrono::sys_time<std::chrono::milliseconds> Wall{};

    zz::TLocalTime Now() override {
        const auto Day = std::chrono::floor<std::chrono::days>(Wall);
        const std::chrono::hh_mm_ss Time(Wall - Day);
        zz::TLocalTime Result;
        Result.Date = std::chrono::year_month_day(Day);
        Result.Hour = static_cast<unsigned>(Time.hours().count());
        Result.Minute = static_cast<unsigned>(Time.minutes().count());
        return Result;
    }
};

// A wall-clock time on Date.
inline std::chrono::sys_time<std::chrono::milliseconds> WallTime(std::chrono::year_month_day Date,
                                                                 int Hour, int Minute,
                                                                 int Second = 0,
                                                                 int Millisecond = 0) {
    using namespace std::chrono;
    return sys_days(Date) + hours(Hour) + minutes(Minute) + seconds(Second) +
           milliseconds(Millisecond);
}
