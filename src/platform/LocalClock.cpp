#include "platform/LocalClock.h"

namespace zz {

unsigned TLocalTime::DayOfWeek() const {
    return std::chrono::weekday(std::chrono::sys_days(Date)).iso_encoding();
}

std::int64_t TLocalTime::WallMinute() const {
    const std::int64_t Days = std::chrono::sys_days(Date).time_since_epoch().count();
    return Days * 24 * 60 + Hour * 60 + Minute;
}

TLocalTime TLocalClock::Now() {
    return LocalTimeAt(std::time(nullptr));
}

TLocalTime LocalTimeAt(std::time_t Time) {
    // localtime_r reads the time zone only once; tzset reads it again when TZ or, with TZ unset,
    // /etc/localtime has changed since, so that a new time zone is taken up at the next tick.
    tzset();
    std::tm Local{};
    localtime_r(&Time, &Local);
    TLocalTime Result;
    Result.Date = std::chrono::year{Local.tm_year + 1900} /
                  std::chrono::month{static_cast<unsigned>(Local.tm_mon + 1)} /
                  std::chrono::day{static_cast<unsigned>(Local.tm_mday)};
    Result.Hour = static_cast<unsigned>(Local.tm_hour);
    Result.Minute = static_cast<unsigned>(Local.tm_min);
    return Result;
}

} // namespace zz
