/*
 * Today's local date, taken from one reading of the system clock.
 */
#include "platform/LocalDate.h"

#include "platform/LocalClock.h"

#include <ctime>

namespace zz {

std::chrono::year_month_day LocalToday() {
    return LocalTimeAt(std::time(nullptr)).Date;
}

} // namespace zz
