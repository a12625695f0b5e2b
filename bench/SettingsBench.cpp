// LoadSettings on a complete settings file: 22 single-key reads, each opening the file anew.
#include "settings/Paths.h"
#include "settings/SettingsReaders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace zz;
namespace fs = std::filesystem;

namespace {

// Lines end in CRLF. The check after the timing loop relies on these values: aoWinXP=1,
// ScheduledDay=3, and the Interval keys that LoadSettings should turn into a weekly schedule.
constexpr const char* FullSettings = "[Alerts]\r\n"
                                     "aoWin95=0\r\naoWin98=0\r\naoWinNTWrk=0\r\naoWinNTSrv=0\r\n"
                                     "aoWinME=0\r\naoWin2000Wrk=0\r\naoWin2000Srv=1\r\n"
                                     "aoWinXP=1\r\naoWin2003Srv=1\r\naoWormsFixes=1\r\n"
                                     "[Sounds]\r\n"
                                     "PlaySound=1\r\n"
                                     "SoundFile=/opt/zozuzizu/Sounds/alertreceived.wav\r\n"
                                     "[Interval]\r\n"
                                     "IntervalType=1\r\nScheduledInterval=1\r\n"
                                     "ScheduledDailyHour=8\r\nScheduledDailyMinute=30\r\n"
                                     "ScheduledWeeklyHour=9\r\nScheduledWeeklyMinute=45\r\n"
                                     "ScheduledDay=3\r\n"
                                     "[AlertMethod]\r\n"
                                     "AlertUser=1\r\nPopupTimeout=10\r\n"
                                     "[Management]\r\n"
                                     "FirstRun=1\r\n";

void LoadFullSettings(benchmark::State& State) {
    // mkdtemp fills in the XXXXXX of Root's own buffer, so the folder is unique for each run.
    std::string Root = (fs::temp_directory_path() / "zz-settingsbench-XXXXXX").string();
    if (::mkdtemp(Root.data()) == nullptr) {
        State.SkipWithError("no temporary folder");
        return;
    }
    InitPathsAt(Root);
    // The file is written only after InitPathsAt(Root), and IniFileName is read at that point, so
    // the path used is the one InitPathsAt set under Root.
    std::ofstream(IniFileName, std::ios::binary) << FullSettings;

    for (auto _ : State) {
        LoadSettings();
        // Keeps the writes to the global Schedule from being dropped as unused.
        benchmark::DoNotOptimize(Schedule);
    }
    // The check uses the values left by the last iteration. If any expected value is missing, the
    // benchmark is skipped with an error instead of reporting a time.
    if (!Schedule.Weekly || Schedule.ScheduledDay != 3 || !HasOption(AlertOptions, aoWinXP))
        State.SkipWithError("the settings were not read");
    // The folder is removed whether or not the check passed.
    fs::remove_all(Root);
}

} // namespace

BENCHMARK(LoadFullSettings)->Unit(benchmark::kMicrosecond);
