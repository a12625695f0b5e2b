#include "platform/LocalDate.h"

#include <ctime>

namespace zz {

std::chrono::year_month_day LocalToday() {
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    return std::chrono::year{Local.tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(Local.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(Local.tm_mday)};
}

} // namespace zz
