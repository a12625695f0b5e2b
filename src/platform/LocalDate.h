// The calendar date of the local time zone, as the per-day queue file is named by it.
#pragma once

#include <chrono>

namespace zz {

// Today's date in the local time zone.
std::chrono::year_month_day LocalToday();

} // namespace zz
