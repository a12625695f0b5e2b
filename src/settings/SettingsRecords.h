// The four in-memory settings records the rest of the notifier reads.
#pragma once

#include <cstdint>
#include <string>

namespace zz {

// Ordinals are the bit numbers of TAlertOptions.
enum TAlertOption : std::uint8_t {
    aoWin95 = 1,
    aoWin98 = 2,
    aoWinME = 3,
    aoWinNTWrk = 4,
    aoWinNTSrv = 5,
    aoWin2000Wrk = 6,
    aoWin2000Srv = 7,
    aoWinXP = 8,
    aoWin2003Srv = 9,
    aoWormsFixes = 20,
};

// Bit set over TAlertOption: bit n stands for the member with ordinal n.
using TAlertOptions = std::uint32_t;

constexpr TAlertOptions OptionBit(TAlertOption Option) {
    return TAlertOptions{1} << Option;
}

constexpr bool HasOption(TAlertOptions Options, TAlertOption Option) {
    return (Options & OptionBit(Option)) != 0;
}

struct TAlertMethod {
    bool AlertUser = false; // popup per alert; off: straight into the list
    std::int32_t PopupTimeout = 0;
};

struct TSoundType {
    bool PlaySound = false;
    std::string SoundFile;
};

struct TScheduleSettings {
    bool Daily = false;
    bool Weekly = false;
    bool Automatic = false;
    std::uint16_t DailyHour = 0;
    std::uint16_t DailyMinute = 0;
    std::uint16_t WeeklyHour = 0;
    std::uint16_t WeeklyMinute = 0;
    std::int32_t CheckInterval = 0; // minutes between automatic checks
    std::uint8_t ScheduledDay = 0;  // 1 = Monday to 7 = Sunday
};

inline constexpr std::int32_t DefaultCheckInterval = 5;

// Refreshed only by LoadSettings; main thread only.
extern TAlertOptions AlertOptions;
extern TAlertMethod AlertMethod;
extern TSoundType Sounds;
extern TScheduleSettings Schedule;

} // namespace zz
