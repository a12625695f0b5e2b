// The local wall clock as the scheduler reads it: to the minute, behind an interface so that
// tests can run a day of ticks in milliseconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace zz {

// One reading of the local wall clock; seconds are dropped.
struct TLocalTime {
    std::chrono::year_month_day Date;
    unsigned Hour = 0;   // 0 to 23
    unsigned Minute = 0; // 0 to 59

    // ISO 8601: Monday 1 to Sunday 7.
    unsigned DayOfWeek() const;
    // Minutes of the wall clock since 1970-01-01 00:00 of the same clock. It follows the clock:
    // it jumps when the clock is set or changes to or from summer time.
    std::int64_t WallMinute() const;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual TLocalTime Now() = 0;
};

// The system's clock in the local time zone.
class TLocalClock final : public IClock {
public:
    TLocalTime Now() override;
};

// The local wall clock at Time, in the time zone of the process (TZ).
TLocalTime LocalTimeAt(std::time_t Time);

} // namespace zz
