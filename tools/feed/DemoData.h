// A realistic day of alerts for the demo: updates for several operating systems and virus
// alerts, all four severity levels.
#pragma once

#include "feed/FeedDatabase.h"

#include <string>

namespace zz {

struct DemoCounts {
    int Updates = 0;
    int Viruses = 0;
};

// Adds the day's rows dated Day ("YYYY-MM-DD") at times spread over the working day.
DemoCounts AddDemoDay(FeedDatabase& Db, const std::string& Day);

} // namespace zz
