// The two query texts of a check against a very long day: 100,000 records in the queue.
#include "alerts/QueryBuilder.h"

#include <benchmark/benchmark.h>

#include <cstddef>

using namespace zz;

namespace {

constexpr std::size_t QueueRecords = 100'000;

void BuildBothQueries(benchmark::State& State) {
    // The queue is filled once, before timing starts. IDs start at 3,000,000,000 and step by 7, so
    // the last is 3,000,699,993, which still fits in 32 bits. Every fourth record, 25,000 in all,
    // is a virus.
    TAlertsQueue Queue;
    Queue.SetLength(QueueRecords);
    for (std::size_t i = 0; i < QueueRecords; ++i) {
        Queue[i].ID = static_cast<std::uint32_t>(3'000'000'000u + i * 7);
        Queue[i].IsVirus = i % 4 == 0;
    }
    // Worm fixes and all nine listed systems are selected.
    TAlertOptions Options = OptionBit(aoWormsFixes);
    for (TAlertOption Option : {aoWin95, aoWin98, aoWinME, aoWinNTWrk, aoWinNTSrv, aoWin2000Wrk,
                                aoWin2000Srv, aoWinXP, aoWin2003Srv})
        Options |= OptionBit(Option);

    std::size_t Bytes = 0;
    for (auto _ : State) {
        const std::string Updates = BuildUpdatesSQL(Options, Queue);
        const std::string Virus = BuildVirusSQL(Options, Queue);
        // Bytes adds up the length of both texts, so the reported rate is the text built per
        // second.
        Bytes += Updates.size() + Virus.size();
        benchmark::DoNotOptimize(Updates.data());
        benchmark::DoNotOptimize(Virus.data());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(Bytes));
}

} // namespace

BENCHMARK(BuildBothQueries)->Unit(benchmark::kMillisecond);
