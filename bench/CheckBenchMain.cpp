// Round trip of one check against zozuzizu-feed: serves a long day, runs the benchmarks with
// a Qt event loop available, then compares with tsql and reports the feed's memory.
#include "BenchFeed.h"
#include "CheckBench.h"
#include "CheckReporter.h"

#include "alerts/AlertsQueue.h"
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"
#include "ui/QtMessageLoop.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

using namespace zz;

namespace {

// main fills this in before any benchmark runs, and CheckBench hands it out read-only.
TCheckBench Bench;

} // namespace

const TCheckBench& zz::CheckBench() {
    return Bench;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (DBServer != "127.0.0.1") {
        std::fprintf(stderr, "The feed serves loopback only; DBServer is %s\n", DBServer.data());
        return 1;
    }
    try {
        std::printf("Serving %zu updates and %zu virus alerts dated today...\n", DayUpdates,
                    DayViruses);
        // Flushed so the message shows before the slow filling of the feed.
        std::fflush(stdout);
        // Declared inside the try block, so the server is stopped and the folder removed on both
        // the normal and the error path.
        TBenchFeed Feed;
        Feed.AddDay(DayUpdates, DayViruses);
        Feed.Serve();
        Bench.Port = Feed.Port();
        Bench.WorkDir = Feed.Folder();
        Bench.NotifierDir = Feed.Folder() + "/notifier";
        std::filesystem::create_directory(Bench.NotifierDir);
        std::ofstream(Bench.NotifierDir + "/settings.ini")
            << "[Alerts]\naoWinXP=1\naoWormsFixes=1\n";
        // The SQL is built against an empty queue, the state a first check starts from.
        const TAlertsQueue Empty;
        Bench.UpdatesSQL = BuildUpdatesSQL(CheckOptions, Empty);
        Bench.VirusSQL = BuildVirusSQL(CheckOptions, Empty);

        // Only the program name is passed, so the benchmark's own flags never reach Qt. QtArgc is
        // declared before App and outlives it.
        int QtArgc = 1;
        char* QtArgv[] = {argv[0], nullptr};
        QCoreApplication App(QtArgc, QtArgv);
        TQtMessageLoop Loop;
        // The loop is installed before any benchmark runs, so they can post work to it.
        SetMessageLoop(&Loop);
        TCheckReporter Reporter;
        benchmark::RunSpecifiedBenchmarks(&Reporter);
        Reporter.PrintComparison();
        // Read while Feed, and so the server, still exists.
        std::printf("zozuzizu-feed peak memory (VmHWM) over all runs: %ld KiB\n",
                    Feed.PeakMemoryKiB());
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "zz_bench_check: %s\n", Error.what());
        return 1;
    }
    // Reached only when nothing threw.
    benchmark::Shutdown();
    return 0;
}
