// zozuzizu-feed under many clients at once, each running the notifier's check in a loop
// through the ODBC layer until the time is up; all traffic stays on 127.0.0.1. Prints checks
// per second, errors, check times and the feed's peak memory and CPU time. Exit status 1 when
// any check failed or the feed did not end cleanly, 2 for wrong usage.
#include "BenchFeed.h"
#include "LongDay.h"
#include "OdbcCheck.h"
#include "ProcessFigures.h"

#include "alerts/AlertsQueue.h"
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

using namespace zz;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* Usage =
    "usage: zz_feed_load [--clients N] [--seconds S]\n"
    "  N clients (1 to 2000, default 200) each run checks in a loop for S seconds\n"
    "  (1 to 3600, default 30) against a zozuzizu-feed of its own on 127.0.0.1.\n";

struct TLoadOptions {
    int Clients = 200;
    int Seconds = 30;
};

// Accepts only text that is entirely a decimal number within Low to High. For example "12x" fails
// because End stops at 'x', and a value too large for int fails on the error code.
std::optional<int> ParseCount(std::string_view Text, int Low, int High) {
    int Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size() || Value < Low || Value > High)
        return std::nullopt;
    return Value;
}

std::optional<TLoadOptions> ParseOptions(int argc, char** argv) {
    TLoadOptions Options;
    // Options come as name and value pairs, so i steps by two. An unknown name or a name with no
    // value rejects the whole line. A repeated option keeps its last value, and no arguments keep
    // the defaults.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view Name = argv[i];
        const bool Clients = Name == "--clients";
        if ((!Clients && Name != "--seconds") || i + 1 >= argc)
            return std::nullopt;
        const auto Value =
            Clients ? ParseCount(argv[i + 1], 1, 2000) : ParseCount(argv[i + 1], 1, 3600);
        if (!Value)
            return std::nullopt;
        (Clients ? Options.Clients : Options.Seconds) = *Value;
    }
    return Options;
}

// Every client holds a socket and the feed one for each client, besides the driver's files.
rlim_t RaiseOpenFileLimit() {
    // Lifts the soft limit to the hard limit, and returns the soft value that the run then prints.
    rlimit Limit{};
    getrlimit(RLIMIT_NOFILE, &Limit);
    if (Limit.rlim_cur < Limit.rlim_max) {
        Limit.rlim_cur = Limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &Limit);
    }
    return Limit.rlim_cur;
}

// Each client's tally is written only by its own thread and read only after all threads are
// joined.
struct TClientTally {
    std::size_t Checks = 0; // finished in time
    std::size_t Late = 0;   // started in time, finished after it
    std::size_t Errors = 0;
    std::string FirstError;
    std::vector<double> Millis;
};

// The SQL texts and Deadline are set before any thread starts. Stop is the only field written
// while clients run.
struct TLoad {
    std::string UpdatesSQL;
    std::string VirusSQL;
    Clock::time_point Deadline;
    std::atomic<bool> Stop{false};
};

void RunClient(TClientTally& Tally, const TLoad& Load) {
    // A failed check still falls through to the timing, so a failure inside the time counts in
    // Checks and Millis as well as Errors.
    while (!Load.Stop.load()) {
        const Clock::time_point Begin = Clock::now();
        try {
            const std::size_t Rows = RunOdbcCheck(Load.UpdatesSQL, Load.VirusSQL);
            // The whole day must arrive, here 500 + 500 = 1000 rows.
            if (Rows != DayUpdates + DayViruses)
                throw std::runtime_error("received " + std::to_string(Rows) + " rows");
        } catch (const std::exception& Error) {
            // Only the first error text of each client is kept.
            if (Tally.Errors++ == 0)
                Tally.FirstError = Error.what();
        }
        const Clock::time_point End = Clock::now();
        // A check that ends after the deadline counts as Late, and its time is left out of Millis.
        if (End > Load.Deadline) {
            ++Tally.Late;
            continue;
        }
        ++Tally.Checks;
        Tally.Millis.push_back(std::chrono::duration<double, std::milli>(End - Begin).count());
    }
}

double Percentile(const std::vector<double>& Sorted, double Fraction) {
    if (Sorted.empty())
        return 0;
    // The index is truncated: with 1000 times, 0.99 gives 989.01, so index 989, and 0.5 gives
    // index 499. No times gives 0.
    const auto At = static_cast<std::size_t>(Fraction * static_cast<double>(Sorted.size() - 1));
    return Sorted[At];
}

double CpuSeconds(const timeval& User, const timeval& System) {
    return static_cast<double>(User.tv_sec + System.tv_sec) +
           static_cast<double>(User.tv_usec + System.tv_usec) / 1e6;
}

int RunLoad(const TLoadOptions& Options) {
    // The limit is raised before the feed and the clients open any sockets.
    const rlim_t OpenFiles = RaiseOpenFileLimit();
    std::printf("Serving %zu updates and %zu virus alerts dated today...\n", DayUpdates,
                DayViruses);
    std::fflush(stdout);
    TBenchFeed Feed;
    Feed.AddDay(DayUpdates, DayViruses);
    Feed.Serve();

    TLoad Load;
    // An empty queue makes both texts ask for the whole day.
    const TAlertsQueue Empty;
    Load.UpdatesSQL = BuildUpdatesSQL(CheckOptions, Empty);
    Load.VirusSQL = BuildVirusSQL(CheckOptions, Empty);
    const std::string LoadBefore = LoadAverage();
    std::printf("zozuzizu-feed on 127.0.0.1:%u under %d clients for %d s, %zu rows a check "
                "(open-file limit %llu, %u cores, load average %s)\n",
                static_cast<unsigned>(Feed.Port()), Options.Clients, Options.Seconds,
                DayUpdates + DayViruses, static_cast<unsigned long long>(OpenFiles),
                std::thread::hardware_concurrency(), LoadBefore.c_str());
    std::fflush(stdout);

    // Tallies is sized before threads start and never resized, so the references the threads hold
    // stay valid.
    std::vector<TClientTally> Tallies(static_cast<std::size_t>(Options.Clients));
    std::vector<std::thread> Clients;
    std::string StartError;
    // The deadline is fixed before the threads are created, so slow thread start-up eats into the
    // measured time.
    Load.Deadline = Clock::now() + std::chrono::seconds(Options.Seconds);
    // If creating a thread throws, the clients already started are still joined. The wait is
    // skipped and they are stopped at once.
    try {
        for (TClientTally& Tally : Tallies)
            Clients.emplace_back(RunClient, std::ref(Tally), std::cref(Load));
    } catch (const std::system_error& Error) {
        StartError = Error.what();
    }
    if (StartError.empty())
        std::this_thread::sleep_until(Load.Deadline);
    // Clients finish the check they are in; these run past the deadline and count as Late.
    Load.Stop = true;
    for (std::thread& Client : Clients)
        Client.join();

    const long FeedPeakKiB = Feed.PeakMemoryKiB();
    const TChildResult FeedEnd = Feed.Stop();
    rusage Own{};
    // RUSAGE_SELF covers this process, meaning all client threads, but not the feed.
    getrusage(RUSAGE_SELF, &Own);

    std::size_t Checks = 0, Late = 0, Errors = 0;
    // Fewest starts at SIZE_MAX and is lowered by every tally. Tallies has at least one entry
    // because Clients is at least 1.
    std::size_t Fewest = SIZE_MAX, Most = 0;
    std::set<std::string> ErrorTexts;
    std::vector<double> Millis;
    for (const TClientTally& Tally : Tallies) {
        Checks += Tally.Checks;
        Late += Tally.Late;
        Errors += Tally.Errors;
        Fewest = std::min(Fewest, Tally.Checks);
        Most = std::max(Most, Tally.Checks);
        if (Tally.Errors > 0)
            ErrorTexts.insert(Tally.FirstError);
        Millis.insert(Millis.end(), Tally.Millis.begin(), Tally.Millis.end());
    }
    std::sort(Millis.begin(), Millis.end());

    if (!StartError.empty())
        std::printf("clients:     only %zu of %d started: %s\n", Clients.size(), Options.Clients,
                    StartError.c_str());
    std::printf("checks:      %zu in time = %.1f per second (%zu more finished after the time)\n",
                Checks, static_cast<double>(Checks) / Options.Seconds, Late);
    std::printf("per client:  fewest %zu, most %zu checks\n", Fewest, Most);
    std::printf("errors:      %zu\n", Errors);
    for (const std::string& Text : ErrorTexts)
        std::printf("             %s\n", Text.c_str());
    std::printf("check time:  median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n",
                Percentile(Millis, 0.5), Percentile(Millis, 0.99),
                Millis.empty() ? 0.0 : Millis.back());
    const double FeedCpu = FeedEnd.UserSeconds + FeedEnd.SystemSeconds;
    std::printf("feed:        peak memory (VmHWM) %ld KiB; CPU time %.2f s (user %.2f s, "
                "system %.2f s), %.0f%% of one core; exit status %d\n",
                FeedPeakKiB, FeedCpu, FeedEnd.UserSeconds, FeedEnd.SystemSeconds,
                100 * FeedCpu / Options.Seconds, FeedEnd.ExitCode);
    std::printf("clients:     CPU time %.2f s, peak memory %ld KiB\n",
                CpuSeconds(Own.ru_utime, Own.ru_stime), Own.ru_maxrss);
    std::printf("load average after the run: %s\n", LoadAverage().c_str());
    // Exit status 1 if any check failed, a thread failed to start, or the feed exited with a
    // nonzero code.
    return Errors == 0 && StartError.empty() && FeedEnd.ExitCode == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const auto Options = ParseOptions(argc, argv);
    if (!Options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // The feed listens only on loopback, so a login aimed elsewhere would not reach it.
    if (DBServer != "127.0.0.1") {
        std::fprintf(stderr, "The feed serves loopback only; DBServer is %s\n", DBServer.data());
        return 1;
    }
    try {
        return RunLoad(*Options);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "zz_feed_load: %s\n", Error.what());
        return 1;
    }
}
