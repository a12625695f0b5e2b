// Saving and loading today's queue at a very long day's size: 100,000 records, 51 MB.
#include "alerts/AlertsQueue.h"
#include "alerts/QueueFile.h"
#include "settings/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zz;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t QueueRecords = 100'000;
constexpr std::chrono::year_month_day Day = 2005y / 3 / 7;

void SaveAndLoadQueue(benchmark::State& State) {
    // mkdtemp replaces the XXXXXX in place, so it is given the string's own writable buffer.
    std::string Root = (fs::temp_directory_path() / "zz-queuebench-XXXXXX").string();
    if (::mkdtemp(Root.data()) == nullptr) {
        State.SkipWithError("no temporary folder");
        return;
    }
    fs::create_directory(fs::path(Root) / "Temp");
    // InitPathsAt runs only after the Temp folder exists.
    InitPathsAt(Root);

    TAlertsQueue Queue;
    Queue.SetLength(QueueRecords);
    for (std::size_t i = 0; i < QueueRecords; ++i) {
        SetTitle(Queue[i],
                 "Cumulative security update for the font driver, record " + std::to_string(i));
        Queue[i].Alert = static_cast<std::uint8_t>(1 + i % 4);
        Queue[i].ID = static_cast<std::uint32_t>(i);
    }

    std::size_t Listed = 0;
    for (auto _ : State) {
        // Copying the prepared queue into the global is not timed. Each iteration times one save,
        // one clear and one load.
        State.PauseTiming();
        AlertsQueue = Queue;
        State.ResumeTiming();
        SaveQueue(Day);
        // Clearing before the load lets the length check after the loop show that the load itself
        // brought back all 100,000 records.
        AlertsQueue.SetLength(0);
        LoadQueue([&](const TAlertItem&) { ++Listed; }, Day);
    }
    if (AlertsQueue.Length() != QueueRecords)
        State.SkipWithError("the queue did not come back whole");
    // Each iteration moves every record twice, once saved and once loaded, counted at its
    // in-memory size: 2 × 100,000 × sizeof(TAlertItem) bytes.
    State.SetBytesProcessed(
        static_cast<std::int64_t>(State.iterations() * 2 * QueueRecords * sizeof(TAlertItem)));
    State.counters["listed"] =
        benchmark::Counter(static_cast<double>(Listed), benchmark::Counter::kAvgIterations);
    AlertsQueue.SetLength(0);
    // The temporary folder and everything in it is removed.
    fs::remove_all(Root);
}

} // namespace

BENCHMARK(SaveAndLoadQueue)->Unit(benchmark::kMillisecond);
