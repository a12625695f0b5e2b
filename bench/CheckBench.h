// What the round-trip benchmarks share: the long day served by zozuzizu-feed and the one check
// every benchmark times.
#pragma once

#include "LongDay.h"

#include <cstdint>
#include <string>

namespace zz {

struct TCheckBench {
    std::uint16_t Port = 0;
    // A notifier folder whose settings.ini chooses CheckOptions; no queue file.
    std::string NotifierDir;
    // For the benchmarks' own files.
    std::string WorkDir;
    std::string UpdatesSQL;
    std::string VirusSQL;
};

// Set up by main before any benchmark runs.
const TCheckBench& CheckBench();

} // namespace zz
