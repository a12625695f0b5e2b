/*
 * Extends the console reporter: each batch of runs is printed as usual and also kept as
 * milliseconds per benchmark name. PrintComparison then turns the kept values into ratios against
 * tsql. Call it only after RunSpecifiedBenchmarks has reported every run.
 */
#include "CheckReporter.h"

#include <cstdio>

namespace zz {

void TCheckReporter::ReportRuns(const std::vector<Run>& Reports) {
    ConsoleReporter::ReportRuns(Reports);
    for (const Run& Report : Reports) {
        if (Report.error_occurred)
            continue;
        // A run with a "ratio" counter already carries its own medians, so it is kept apart and
        // not put into Millis.
        if (const auto Ratio = Report.counters.find("ratio"); Ratio != Report.counters.end()) {
            Alternated = {Report.counters.at("inspect_ms"), Report.counters.at("tsql_ms"),
                          Ratio->second};
            continue;
        }
        const bool Median =
            Report.run_type == Run::RT_Aggregate && Report.aggregate_name == "median";
        const std::string& Name = Report.run_name.function_name;
        // The first plain iteration fills the entry, and a median aggregate, which comes after the
        // repetitions, replaces it. Later iterations never overwrite it.
        if (Median || (Report.run_type == Run::RT_Iteration && !Millis.contains(Name)))
            Millis[Name] = Report.GetAdjustedRealTime() /
                           benchmark::GetTimeUnitMultiplier(Report.time_unit) * 1e3;
    }
}

void TCheckReporter::PrintComparison() const {
    if (Alternated)
        std::printf("\nThe check as a whole process and tsql taking turns, medians of real time "
                    "(goal: at most 1.2x)\n  inspect check %.2f ms / tsql %.2f ms = %.2fx\n",
                    Alternated->InspectMs, Alternated->TsqlMs, Alternated->Ratio);
    // A missing benchmark counts as 0, and the check below catches that.
    const auto Time = [this](const char* Name) {
        const auto Found = Millis.find(Name);
        return Found == Millis.end() ? 0.0 : Found->second;
    };
    const double Worker = Time("WorkerRoundTrip");
    const double Inspect = Time("InspectCheckProcess");
    const double InspectStart = Time("InspectStartProcess");
    const double Tsql = Time("TsqlProcess");
    const double TsqlStart = Time("TsqlStartProcess");
    // This keeps every divisor and every "less its start" difference positive. For example,
    // inspect 12 ms, start 8 ms, tsql 10 ms and tsql start 6 ms give 4 / 4 = 1.00x.
    if (Worker <= 0 || InspectStart <= 0 || Inspect <= InspectStart || TsqlStart <= 0 ||
        Tsql <= TsqlStart) {
        std::printf("\nNo comparison with tsql: a benchmark was left out or failed.\n");
        return;
    }
    std::printf(
        "\nOne check's round trip over tsql's, medians of real time (goal: at most 1.5x)\n");
    std::printf("  in process:    worker %.2f ms / tsql process %.2f ms = %.2fx\n", Worker, Tsql,
                Worker / Tsql);
    std::printf("                 worker %.2f ms / tsql less its start %.2f ms = %.2fx\n", Worker,
                Tsql - TsqlStart, Worker / (Tsql - TsqlStart));
    std::printf("  whole process: inspect check %.2f ms / tsql %.2f ms = %.2fx\n", Inspect, Tsql,
                Inspect / Tsql);
    std::printf("                 less each start: %.2f ms / %.2f ms = %.2fx\n",
                Inspect - InspectStart, Tsql - TsqlStart,
                (Inspect - InspectStart) / (Tsql - TsqlStart));
}

} // namespace zz
