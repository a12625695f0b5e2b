// The two messages posted to the "Today's Alerts" window.
#pragma once

#include <cstdint>

namespace zz {

// A check has ended. WParam: 100 for a check started by hand, else 0. LParam: 1 when the check
// found rows, else 0.
inline constexpr std::uint32_t WM_ALERTSCHECKED = 38654;
// A popup has closed. Both parameters 0.
inline constexpr std::uint32_t WM_POPUPCLOSED = 38655;

} // namespace zz
