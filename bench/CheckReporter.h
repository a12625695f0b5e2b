// The console table of the round-trip benchmarks, followed by the comparisons with tsql.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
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
    // The medians of the check and of tsql run by turns, and their ratio.
    struct TAlternated {
        double InspectMs;
        double TsqlMs;
        double Ratio;
    };
    std::optional<TAlternated> Alternated;
};

} // namespace zz
