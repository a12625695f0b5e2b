// The running notifier as a whole process under Xvfb with trayer, beside a Qt program that
// only shows a tray icon (zz_minimal_tray), measured in the same run:
// - start-up, repeated: exec to "STATUS=running" on the notify socket, to the TCP connection
//   and the first request of the first check arriving at zozuzizu-feed (through a relay of
//   the benchmark's own that reads the TDS packet headers), and to the tray icon viewable in
//   trayer; then, once the process went quiet, its VmRSS, VmHWM, Pss, Uss and CPU time;
// - both programs idle side by side for --idle-seconds (default 300) in automatic mode, their
//   CPU time over it, and the notifier's up to its scheduled check if one falls inside; then
//   what the notifier keeps resident beyond the other program, mapping by mapping;
// - list mode with --alerts updates (default 1000) for Windows XP in the feed: memory once the
//   check is done and the process quiet, then the records saved as shown at its end.
// Exit status 1 when something did not happen as described, 2 for wrong usage.
#include "AlertTitles.h"
#include "BenchFeed.h"
#include "ProcessFigures.h"
#include "TdsRelay.h"
#include "TrayWatch.h"

#include "e2e/ChildProcess.h"
#include "e2e/DatagramSocket.h"
#include "e2e/XSession.h"

#include "alerts/AlertsQueue.h"
#include "alerts/QueueFile.h"
#include "platform/LocalDate.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

using namespace zz;
using namespace zz::e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* Usage =
    "usage: zz_bench_desktop [--starts N] [--idle-seconds S] [--alerts A]\n"
    "  N starts of each program (1 to 100, default 5), S seconds idle side by side\n"
    "  (1 to 3600, default 300), A updates announced in list mode (1 to 100000, default 1000).\n";

const std::string NotifierProgram = ZZ_NOTIFIER_EXE;
const std::string TrayProgram = ZZ_MINIMAL_TRAY_EXE;

// Windows XP updates in list mode without sound, checked every 5 minutes.
constexpr const char* Settings = "[Alerts]\naoWinXP=1\n\n[Sounds]\nPlaySound=0\n\n"
                                 "[Interval]\nIntervalType=0\n\n"
                                 "[AlertMethod]\nAlertUser=0\nPopupTimeout=10\n\n"
                                 "[Management]\nFirstRun=1\n";

struct TOptions {
    int Starts = 5;
    int IdleSeconds = 300;
    int Alerts = 1000;
};

std::optional<int> ParseCount(std::string_view Text, int Low, int High) {
    int Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size() || Value < Low || Value > High)
        return std::nullopt;
    return Value;
}

std::optional<TOptions> ParseOptions(int argc, char** argv) {
    TOptions Options;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view Name = argv[i];
        int* Field = nullptr;
        int High = 0;
        if (Name == "--starts")
            Field = &Options.Starts, High = 100;
        else if (Name == "--idle-seconds")
            Field = &Options.IdleSeconds, High = 3600;
        else if (Name == "--alerts")
            Field = &Options.Alerts, High = 100000;
        const std::optional<int> Value =
            Field != nullptr && i + 1 < argc ? ParseCount(argv[i + 1], 1, High) : std::nullopt;
        if (!Value)
            return std::nullopt;
        *Field = *Value;
    }
    return Options;
}

double Millis(Clock::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

// A program's own folder: for the notifier its executable with settings.ini and Temp/ beside
// it, for both a private configuration and runtime folder.
class TProgramFolder {
public:
    explicit TProgramFolder(bool Notifier) {
        std::string Pattern = (fs::temp_directory_path() / "zz-desktop-XXXXXX").string();
        if (mkdtemp(Pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        Dir = Pattern;
        fs::create_directory(Dir / "config");
        fs::create_directory(Dir / "run");
        fs::permissions(Dir / "run", fs::perms::owner_all);
        if (Notifier) {
            fs::copy_file(NotifierProgram, Dir / "zozuzizu");
            fs::create_directory(Dir / "Temp");
            std::ofstream(Dir / "settings.ini") << Settings;
        }
    }
    ~TProgramFolder() {
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

    const fs::path& Path() const { return Dir; }

    // XEmbed tray (no session bus), nothing in the system log, no notify socket unless added.
    TEnvironment Environment(const TXSession& Session) const {
        TEnvironment Env = Session.Environment(CurrentEnvironment());
        Env.erase("DBUS_SESSION_BUS_ADDRESS");
        Env.erase("NOTIFY_SOCKET");
        Env.erase("ZOZUZIZU_JOURNAL_SOCKET");
        Env["ZOZUZIZU_SYSLOG_SOCKET"] = "";
        Env["XDG_CONFIG_HOME"] = (Dir / "config").string();
        Env["XDG_RUNTIME_DIR"] = (Dir / "run").string();
        return Env;
    }

    // The records saved in today's queue file.
    std::vector<TAlertItem> SavedRecords() const {
        const std::chrono::year_month_day Today = LocalToday();
        const fs::path File = Dir / "Temp" /
                              (std::to_string(static_cast<int>(Today.year())) + "-" +
                               std::to_string(static_cast<unsigned>(Today.month())) + "-" +
                               std::to_string(static_cast<unsigned>(Today.day())) + ".tmp");
        TAlertsQueue Queue;
        ReadQueueFile(File.string(), Queue);
        return {Queue.begin(), Queue.end()};
    }

private:
    fs::path Dir;
};

// One start of either program, from exec on; the times are milliseconds after exec.
struct TStart {
    std::unique_ptr<TProgramFolder> Folder;
    std::unique_ptr<TDatagramSocket> Notify;
    std::unique_ptr<TChildProcess> Process;
    Clock::time_point Exec;
    double ToRunning = 0;
    double ToConnect = 0;
    double ToQuery = 0;
    double ToIcon = 0;
    double ToQuiet = 0;
    TProcessMemory Memory;
    double Cpu = 0;
};

// Waits until the process used no CPU for Quiet (not a clock tick's worth: a wake-up now and
// then does not count) and, with a relay, nothing passed it for as
// long. Returns when the quiet began.
Clock::time_point WaitQuiet(pid_t Pid, const TTdsRelay* Relay, Clock::duration Quiet,
                            Clock::duration Timeout) {
    const Clock::time_point Deadline = Clock::now() + Timeout;
    double Cpu = ProcessCpuSeconds(Pid);
    Clock::time_point Changed = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(50ms);
        const Clock::time_point Now = Clock::now();
        const double NowCpu = ProcessCpuSeconds(Pid);
        if (NowCpu != Cpu) {
            Cpu = NowCpu;
            Changed = Now;
        }
        const Clock::time_point Since =
            Relay == nullptr ? Changed : std::max(Changed, Relay->LastTraffic());
        if (Now - Since >= Quiet)
            return Since;
        if (Now > Deadline)
            throw std::runtime_error("the process did not go quiet");
    }
}

// Starts the notifier (with Relay) or the reference program (without) and follows it until it
// went quiet after its start.
TStart StartProgram(const TXSession& Session, const TTdsRelay* Relay) {
    TStart Start;
    Start.Folder = std::make_unique<TProgramFolder>(Relay != nullptr);
    TEnvironment Env = Start.Folder->Environment(Session);
    std::string Program = TrayProgram;
    if (Relay != nullptr) {
        Start.Notify = std::make_unique<TDatagramSocket>();
        Env["NOTIFY_SOCKET"] = Start.Notify->Path();
        Env["TDSPORT"] = std::to_string(Relay->Port());
        Program = (Start.Folder->Path() / "zozuzizu").string();
    }
    const std::size_t Earlier = Relay != nullptr ? Relay->Connections().size() : 0;
    TTrayWatch Watch(Session.Display());
    const std::string Errors = (Start.Folder->Path() / "stderr.txt").string();

    Start.Exec = Clock::now();
    Start.Process = std::make_unique<TChildProcess>(std::vector<std::string>{Program}, Env,
                                                    "/dev/null", Errors);
    const pid_t Pid = Start.Process->Pid();
    const Clock::time_point Deadline = Start.Exec + 30s;
    std::optional<Clock::time_point> Icon, Running, Connect, Query;
    while (!Icon || (Relay != nullptr && (!Running || !Query))) {
        if (Clock::now() > Deadline || !Start.Process->Running())
            throw std::runtime_error(Program + " did not start up; see " + Errors);
        Icon = Watch.Poll(Pid, 2ms);
        if (Start.Notify)
            while (std::optional<std::string> Report = Start.Notify->Next(0ms))
                if (!Running && Report->find("STATUS=running") != std::string::npos)
                    Running = Clock::now();
        if (Relay != nullptr) {
            const std::vector<TTdsRelay::TConnection> Seen = Relay->Connections();
            if (Seen.size() > Earlier) {
                Connect = Seen[Earlier].Accepted;
                for (std::size_t i = Earlier; i < Seen.size() && !Query; ++i)
                    if (Seen[i].Requests > 0)
                        Query = Seen[i].FirstRequest;
            }
        }
    }
    Start.ToIcon = Millis(*Icon - Start.Exec);
    if (Relay != nullptr) {
        Start.ToRunning = Millis(*Running - Start.Exec);
        Start.ToConnect = Millis(*Connect - Start.Exec);
        Start.ToQuery = Millis(*Query - Start.Exec);
    }
    Start.ToQuiet = Millis(WaitQuiet(Pid, Relay, 1s, 60s) - Start.Exec);
    Start.Memory = ProcessMemory(Pid);
    Start.Cpu = ProcessCpuClockSeconds(Pid);
    return Start;
}

// Ends a start with SIGTERM; returns its exit status (128 + signal when a signal ended it).
int Stop(TStart& Start) {
    Start.Process->Signal(SIGTERM);
    const std::optional<int> Status = Start.Process->Wait(30s);
    if (!Status)
        return -1;
    return WIFEXITED(*Status) ? WEXITSTATUS(*Status) : 128 + WTERMSIG(*Status);
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

void PrintRange(const char* Name, std::vector<double> Values, const char* Unit) {
    std::sort(Values.begin(), Values.end());
    std::printf("  %-44s median %8.1f  min %8.1f  max %8.1f %s\n", Name, Median(Values),
                Values.front(), Values.back(), Unit);
}

bool RunStarts(const TXSession& Session, const TTdsRelay& Relay, int Starts) {
    std::vector<TStart> Notifier, Tray;
    bool Clean = true;
    // In turns, so that both meet the same conditions; the first of each also meets a cold
    // cache.
    for (int i = 0; i < Starts; ++i) {
        for (bool IsNotifier : {false, true}) {
            TStart Start = StartProgram(Session, IsNotifier ? &Relay : nullptr);
            const int Status = Stop(Start);
            if (Status != (IsNotifier ? 0 : 128 + SIGTERM)) {
                std::printf("  %s ended with status %d\n", IsNotifier ? "zozuzizu" : "minimal tray",
                            Status);
                Clean = false;
            }
            (IsNotifier ? Notifier : Tray).push_back(std::move(Start));
        }
    }
    auto Column = [](const std::vector<TStart>& Runs, auto Field) {
        std::vector<double> Values;
        for (const TStart& Run : Runs)
            Values.push_back(static_cast<double>(Field(Run)));
        return Values;
    };
    std::printf("zozuzizu, %d starts (automatic mode, empty feed):\n", Starts);
    PrintRange("exec -> STATUS=running", Column(Notifier, [](auto& R) { return R.ToRunning; }),
               "ms");
    PrintRange("exec -> TCP connect to the feed",
               Column(Notifier, [](auto& R) { return R.ToConnect; }), "ms");
    PrintRange("exec -> first query at the feed",
               Column(Notifier, [](auto& R) { return R.ToQuery; }), "ms");
    PrintRange("exec -> tray icon viewable", Column(Notifier, [](auto& R) { return R.ToIcon; }),
               "ms");
    PrintRange("exec -> quiet (1 s without CPU or traffic)",
               Column(Notifier, [](auto& R) { return R.ToQuiet; }), "ms");
    PrintRange("VmRSS when quiet", Column(Notifier, [](auto& R) { return R.Memory.RssKiB; }),
               "KiB");
    PrintRange("VmHWM when quiet", Column(Notifier, [](auto& R) { return R.Memory.PeakKiB; }),
               "KiB");
    PrintRange("Pss when quiet", Column(Notifier, [](auto& R) { return R.Memory.PssKiB; }), "KiB");
    PrintRange("Uss (private) when quiet",
               Column(Notifier, [](auto& R) { return R.Memory.UssKiB; }), "KiB");
    PrintRange("CPU time of the start-up", Column(Notifier, [](auto& R) { return 1000 * R.Cpu; }),
               "ms");
    std::printf("zz_minimal_tray, %d starts:\n", Starts);
    PrintRange("exec -> tray icon viewable", Column(Tray, [](auto& R) { return R.ToIcon; }), "ms");
    PrintRange("exec -> quiet (1 s without CPU)", Column(Tray, [](auto& R) { return R.ToQuiet; }),
               "ms");
    PrintRange("VmRSS when quiet", Column(Tray, [](auto& R) { return R.Memory.RssKiB; }), "KiB");
    PrintRange("VmHWM when quiet", Column(Tray, [](auto& R) { return R.Memory.PeakKiB; }), "KiB");
    PrintRange("Pss when quiet", Column(Tray, [](auto& R) { return R.Memory.PssKiB; }), "KiB");
    PrintRange("Uss (private) when quiet", Column(Tray, [](auto& R) { return R.Memory.UssKiB; }),
               "KiB");
    PrintRange("CPU time of the start-up", Column(Tray, [](auto& R) { return 1000 * R.Cpu; }),
               "ms");
    auto Ratio = [&](auto Field) {
        return Median(Column(Notifier, Field)) / Median(Column(Tray, Field));
    };
    std::printf("zozuzizu / zz_minimal_tray when quiet (medians): VmRSS %.2f, Pss %.2f, Uss %.2f\n",
                Ratio([](auto& R) { return R.Memory.RssKiB; }),
                Ratio([](auto& R) { return R.Memory.PssKiB; }),
                Ratio([](auto& R) { return R.Memory.UssKiB; }));
    std::fflush(stdout);
    return Clean;
}

// What the notifier keeps resident beyond the reference program, mapping by mapping: those
// with at least 64 KiB more, largest difference first.
void PrintExtraMappings(pid_t NotifierPid, pid_t TrayPid) {
    const std::map<std::string, long> Notifier = ResidentByMapping(NotifierPid);
    const std::map<std::string, long> Tray = ResidentByMapping(TrayPid);
    auto InTray = [&Tray](const std::string& Name) {
        const auto Found = Tray.find(Name);
        return Found == Tray.end() ? 0L : Found->second;
    };
    std::vector<std::pair<long, std::string>> Extra;
    for (const auto& [Name, KiB] : Notifier)
        if (KiB - InTray(Name) >= 64)
            Extra.emplace_back(KiB - InTray(Name), Name);
    std::sort(Extra.rbegin(), Extra.rend());
    std::printf("  resident in zozuzizu beyond zz_minimal_tray (KiB: more, zozuzizu, "
                "zz_minimal_tray):\n");
    for (const auto& [More, Name] : Extra)
        std::printf("  %8ld %8ld %8ld  %s\n", More, Notifier.at(Name), InTray(Name), Name.c_str());
}

bool RunIdle(const TXSession& Session, const TTdsRelay& Relay, int Seconds) {
    TStart Tray = StartProgram(Session, nullptr);
    TStart Notifier = StartProgram(Session, &Relay);
    const std::size_t Connections = Relay.Connections().size();
    const pid_t NotifierPid = Notifier.Process->Pid();
    const pid_t TrayPid = Tray.Process->Pid();
    const double NotifierFrom = ProcessCpuClockSeconds(NotifierPid);
    const double TrayFrom = ProcessCpuClockSeconds(TrayPid);
    const double NotifierStatFrom = ProcessCpuSeconds(NotifierPid);
    const double TrayStatFrom = ProcessCpuSeconds(TrayPid);
    const Clock::time_point From = Clock::now();
    std::printf("idle side by side for %d s (load average %s)...\n", Seconds,
                LoadAverage().c_str());
    std::fflush(stdout);
    double NotifierSample = NotifierFrom;
    std::optional<double> BeforeCheck;
    Clock::time_point CheckAt;
    for (int Second = 1; Second <= Seconds; ++Second) {
        std::this_thread::sleep_until(From + std::chrono::seconds(Second));
        if (!BeforeCheck && Relay.Connections().size() > Connections) {
            BeforeCheck = NotifierSample - NotifierFrom;
            CheckAt = Relay.Connections()[Connections].Accepted;
        }
        NotifierSample = ProcessCpuClockSeconds(NotifierPid);
    }
    const double NotifierCpu = ProcessCpuClockSeconds(NotifierPid) - NotifierFrom;
    const double TrayCpu = ProcessCpuClockSeconds(TrayPid) - TrayFrom;
    const double NotifierStat = ProcessCpuSeconds(NotifierPid) - NotifierStatFrom;
    const double TrayStat = ProcessCpuSeconds(TrayPid) - TrayStatFrom;
    const TProcessMemory NotifierMemory = ProcessMemory(NotifierPid);
    const TProcessMemory TrayMemory = ProcessMemory(TrayPid);
    const std::size_t Checks = Relay.Connections().size() - Connections;
    std::printf("zozuzizu idle %d s: CPU %.4f s (utime+stime %.2f s), connections to the feed "
                "%zu; VmRSS %ld KiB, VmHWM %ld KiB, Pss %ld KiB, Uss %ld KiB at the end\n",
                Seconds, NotifierCpu, NotifierStat, Checks, NotifierMemory.RssKiB,
                NotifierMemory.PeakKiB, NotifierMemory.PssKiB, NotifierMemory.UssKiB);
    if (BeforeCheck)
        std::printf("  of which up to the scheduled check %.1f s in: CPU %.4f s (1 s sampling)\n",
                    Millis(CheckAt - From) / 1000, *BeforeCheck);
    std::printf("zz_minimal_tray idle %d s: CPU %.4f s (utime+stime %.2f s); VmRSS %ld KiB, "
                "VmHWM %ld KiB, Pss %ld KiB, Uss %ld KiB at the end\n",
                Seconds, TrayCpu, TrayStat, TrayMemory.RssKiB, TrayMemory.PeakKiB,
                TrayMemory.PssKiB, TrayMemory.UssKiB);
    PrintExtraMappings(NotifierPid, TrayPid);
    std::printf("load average after the idle time: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    return Stop(Notifier) == 0 && Stop(Tray) == 128 + SIGTERM;
}

bool RunListMode(const TXSession& Session, int Alerts) {
    TBenchFeed Feed;
    std::printf("list mode: adding %d updates for Windows XP to the feed...\n", Alerts);
    std::fflush(stdout);
    Feed.AddDay(static_cast<std::size_t>(Alerts), 0);
    Feed.Serve();
    TTdsRelay Relay(Feed.Port());
    TStart Start = StartProgram(Session, &Relay);
    const pid_t Pid = Start.Process->Pid();
    // The quiet of StartProgram may fall between the check's end and the listing a timer tick
    // later: wait for a longer quiet, then once more to see the memory settled.
    const Clock::time_point Quiet = WaitQuiet(Pid, &Relay, 3s, 120s);
    const TProcessMemory Listed = ProcessMemory(Pid);
    const double Cpu = ProcessCpuClockSeconds(Pid);
    std::this_thread::sleep_for(5s);
    const TProcessMemory Later = ProcessMemory(Pid);
    std::size_t Requests = 0;
    for (const TTdsRelay::TConnection& Connection : Relay.Connections())
        Requests += Connection.Requests;
    const int Status = Stop(Start);
    std::size_t Shown = 0;
    const std::vector<TAlertItem> Saved = Start.Folder->SavedRecords();
    for (const TAlertItem& Record : Saved)
        Shown += Record.Shown != 0;
    std::printf("zozuzizu list mode, %d updates: first query %.1f ms after exec, quiet %.1f ms "
                "after exec (3 s without CPU or traffic), %zu requests\n",
                Alerts, Start.ToQuery, Millis(Quiet - Start.Exec), Requests);
    std::printf("  VmRSS %ld KiB, VmHWM %ld KiB, Pss %ld KiB, Uss %ld KiB when quiet; 5 s later "
                "VmRSS %ld KiB, Pss %ld KiB, Uss %ld KiB; CPU %.3f s\n",
                Listed.RssKiB, Listed.PeakKiB, Listed.PssKiB, Listed.UssKiB, Later.RssKiB,
                Later.PssKiB, Later.UssKiB, Cpu);
    std::printf("  saved at the end: %zu records, %zu of them shown; exit status %d\n",
                Saved.size(), Shown, Status);
    std::fflush(stdout);
    return Status == 0 && Shown == static_cast<std::size_t>(Alerts);
}

int Run(const TOptions& Options) {
    std::printf("%u cores, load average %s\n", std::thread::hardware_concurrency(),
                LoadAverage().c_str());
    TXSession Session;
    TBenchFeed Empty;
    Empty.Serve();
    TTdsRelay Relay(Empty.Port());
    bool Clean = RunStarts(Session, Relay, Options.Starts);
    Clean &= RunIdle(Session, Relay, Options.IdleSeconds);
    Clean &= RunListMode(Session, Options.Alerts);
    return Clean ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<TOptions> Options = ParseOptions(argc, argv);
    if (!Options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        return Run(*Options);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "zz_bench_desktop: %s\n", Error.what());
        return 1;
    }
}
