// The day the benchmarks serve: far more alerts than a real day brings, all to be fetched by
// one check with an empty queue.
#pragma once

#include "settings/SettingsRecords.h"

#include <cstddef>

namespace zz {

inline constexpr std::size_t DayUpdates = 500;
inline constexpr std::size_t DayViruses = 500;
// Windows XP updates and the virus alerts.
inline constexpr TAlertOptions CheckOptions = OptionBit(aoWinXP) | OptionBit(aoWormsFixes);

} // namespace zz
