// The console table of the round-trip benchmarks, followed by the comparisons with tsql.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zz {

class TCheckReporter : public benchmark::ConsoleReporter {
public:
    TCheckReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& Reports) override;

    // The worker's and the inspect process's times over tsql's, from the medians.
    void PrintComparison() const;

private:
    // Real time in milliseconds by benchmark; the median once repetitions have run.
    std::map<std::string, double> Millis;
};

} // namespace zz
