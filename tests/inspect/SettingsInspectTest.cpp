// settings, read-setting and write-setting against real settings files.
#include "InspectFiles.h"
#include "InspectProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using Json = nlohmann::ordered_json;

// Without settings.ini every value is at its default: no options, 10 for PopupTimeout, and
// everything else off, zero or empty.
TEST(InspectSettings, MissingFileGivesTheDefaults) {
    const TNotifierDir Dir;
    const TInspectRun Run = RunInspect({"settings", "--dir", QString::fromStdString(Dir.Path())});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(Run.Json(), Json::parse(R"({
        "AlertOptions": 0,
        "AlertMethod": {"AlertUser": false, "PopupTimeout": 10},
        "Sounds": {"PlaySound": false, "SoundFile": ""},
        "Schedule": {"Daily": false, "Weekly": false, "Automatic": false, "DailyHour": 0,
                     "DailyMinute": 0, "WeeklyHour": 0, "WeeklyMinute": 0, "CheckInterval": 0,
                     "ScheduledDay": 0}})"));
}

TEST(InspectSettings, FullFileAsLoadSettingsReadsIt) {
    const TNotifierDir Dir;
    // The file tries loose forms: spaces around =, a quoted "1", yes (not taken, so aoWin2003Srv
    // adds no bit), names in other letter cases, and PopupTimeout in hex, read as 30.
    // IntervalType=1 comes out as Weekly. Oversized values wrap, so hour 65537 becomes 1 (65537 -
    // 65536) and day 257 becomes 1 (257 - 256).
    Dir.WriteSettings("[Alerts]\n"
                      "aoWin95=1\n"
                      "aoWinME = 1\n"
                      "aoWinXP=\"1\"\n"
                      "aoWin2003Srv=yes\n"
                      "aoWormsFixes=1\n"
                      "[sounds]\n"
                      "PLAYSOUND=1\n"
                      "SoundFile=/opt/zozuzizu/Sounds/alertreceived.wav\n"
                      "[AlertMethod]\n"
                      "AlertUser=1\n"
                      "PopupTimeout=0x1E\n"
                      "[Interval]\n"
                      "IntervalType=1\n"
                      "ScheduledInterval=1\n"
                      "ScheduledDailyHour=65537\n"
                      "ScheduledDailyMinute=15\n"
                      "ScheduledWeeklyHour=18\n"
                      "ScheduledWeeklyMinute=45\n"
                      "ScheduledDay=257\n");
    const TInspectRun Run = RunInspect({"settings", "--dir", QString::fromStdString(Dir.Path())});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    // Bits 1 (aoWin95), 3 (aoWinME), 8 (aoWinXP) and 20 (aoWormsFixes).
    EXPECT_EQ(Run.Json(), Json::parse(R"({
        "AlertOptions": 1048842,
        "AlertMethod": {"AlertUser": true, "PopupTimeout": 30},
        "Sounds": {"PlaySound": true, "SoundFile": "/opt/zozuzizu/Sounds/alertreceived.wav"},
        "Schedule": {"Daily": false, "Weekly": true, "Automatic": false, "DailyHour": 1,
                     "DailyMinute": 15, "WeeklyHour": 18, "WeeklyMinute": 45,
                     "CheckInterval": 0, "ScheduledDay": 1}})"));
}

// Each value is written with write-setting and read back with read-setting. Values with spaces,
// non-ASCII letters, leading minus signs and an empty value must come back exactly, followed by a
// newline. The second SoundFile write replaces the first.
TEST(InspectSettings, WrittenValuesReadBack) {
    const TNotifierDir Dir;
    const QString File = QString::fromStdString(Dir.File("settings.ini"));
    const struct {
        const char* Section;
        const char* Key;
        const char* Value;
    } Cases[] = {
        {"Sounds", "SoundFile", "/opt/zozuzizu/Sounds/alert received.wav"},
        {"Alerts", "aoWinXP", "1"},
        {"Alerts", "aoWin98", "0"},
        {"AlertMethod", "PopupTimeout", "-3"},
        {"Sounds", "SoundFile", "/home/jörg/klänge.wav"},
        {"Interval", "ScheduledDay", "--7"},
        {"Management", "FirstRun", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Section) + "/" + Case.Key + "=" + Case.Value);
        // The -- ends the options, so values such as -3 and --7 are taken as the value and not as
        // options.
        const TInspectRun Write =
            RunInspect({"write-setting", "--file", File, "--", Case.Section, Case.Key, Case.Value});
        ASSERT_EQ(Write.ExitCode, 0) << Write.Err;
        EXPECT_EQ(Write.Out, "");
        const TInspectRun Read =
            RunInspect({"read-setting", "--file", File, Case.Section, Case.Key});
        ASSERT_EQ(Read.ExitCode, 0) << Read.Err;
        EXPECT_EQ(Read.Out, std::string(Case.Value) + "\n");
    }
    // Names match in any letter case; an unknown key or file reads as an empty line.
    EXPECT_EQ(RunInspect({"read-setting", "--file", File, "SOUNDS", "soundfile"}).Out,
              "/home/jörg/klänge.wav\n");
    // An unknown key prints an empty line.
    EXPECT_EQ(RunInspect({"read-setting", "--file", File, "Sounds", "Volume"}).Out, "\n");
    // A missing file is no error: it gives exit code 0 and an empty line.
    const TInspectRun Missing = RunInspect(
        {"read-setting", "--file", QString::fromStdString(Dir.File("none.ini")), "Sounds", "X"});
    EXPECT_EQ(Missing.ExitCode, 0);
    EXPECT_EQ(Missing.Out, "\n");
}

// With the file made read-only, write-setting must fail with exit code 1 and the exact message,
// and the file must keep its old bytes.
TEST(InspectSettings, ReadOnlyFileIsNotWritten) {
    const TNotifierDir Dir;
    const std::string File = Dir.File("settings.ini");
    const std::string Before = "[Sounds]\nPlaySound=0\n";
    WriteBytes(File, Before);
    ASSERT_EQ(chmod(File.c_str(), 0444), 0);

    const TInspectRun Run = RunInspect(
        {"write-setting", "--file", QString::fromStdString(File), "Sounds", "PlaySound", "1"});

    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_EQ(Run.Err, "Unable to write to " + File + "\n");
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(ReadBytes(File), Before);
}
