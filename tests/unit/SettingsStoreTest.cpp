/*
 * Tests the readers that turn the settings INI file into alert options, alert method, sounds and
 * schedule records, plus the generic setting read and write calls. Each test starts from the fresh
 * temporary folder that SettingsDirTest points the store at, so a case with no text exercises the
 * missing-file path. The parameterised suites feed tables of file bodies and expected records. The
 * plain tests cover LoadSettings filling or resetting the four global records, writing that
 * creates the file, and a write refused by file permissions.
 */
#include "settings/SettingsStore.h"
#include "settings/SettingsReaders.h"

#include "SettingsTestDir.h"

#include <sys/stat.h>

#include <ostream>
#include <string>

using namespace zz;
using namespace zz::test;

namespace {

class SettingsStore : public SettingsDirTest {};

// gtest appends this to each instantiated test's name, so every Name in a case table must be
// unique and made only of letters, digits and underscores.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& Info) {
    return Info.param.Name;
}

// Bit 0 and bits 10 to 19 stay clear, since no option name in AllTen maps to them.
constexpr TAlertOptions AllOptionBits = 0x1003FE; // ordinals 1 to 9 and 20

struct OptionsCase {
    const char* Name;
    const char* File;
    TAlertOptions Expected;
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const OptionsCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Only the exact text 1, after blanks and quotes are stripped, sets a bit: "01", "yes" and "true"
// leave the options at 0. Section and key names match in any letter case, and a leading UTF-8 byte
// order mark does not hide the first section.
const OptionsCase OptionsCases[] = {
    {"NoFile", "", 0},
    {"Win95IsBit1", "[Alerts]\naoWin95=1\n", OptionBit(aoWin95)},
    {"WinMEIsBit3", "[Alerts]\naoWinME=1\n", 1u << 3},
    {"WormsFixesIsBit20", "[Alerts]\naoWormsFixes=1\n", 1u << 20},
    {"OnlyExactOne", "[Alerts]\naoWin95=01\naoWin98=yes\naoWinME=true\naoWinXP=0\n", 0},
    {"BlanksAndQuotesAroundOne", "[Alerts]\naoWin95= 1 \naoWinXP=\"1\"\n",
     OptionBit(aoWin95) | OptionBit(aoWinXP)},
    {"AnyLetterCase", "[ALERTS]\nAOWIN95=1\n", OptionBit(aoWin95)},
    {"ByteOrderMarkBeforeAlerts", "\xEF\xBB\xBF[Alerts]\naoWin95=1\n", OptionBit(aoWin95)},
    {"AllTen",
     "[Alerts]\naoWin95=1\naoWin98=1\naoWinME=1\naoWinNTWrk=1\naoWinNTSrv=1\naoWin2000Wrk=1\n"
     "aoWin2000Srv=1\naoWinXP=1\naoWin2003Srv=1\naoWormsFixes=1\n",
     AllOptionBits},
    {"OtherSectionIgnored", "[Sounds]\naoWin95=1\n", 0},
};

class AlertOptionsRead : public SettingsStore, public testing::WithParamInterface<OptionsCase> {};

struct MethodCase {
    const char* Name;
    const char* File;
    bool AlertUser;
    std::int32_t PopupTimeout;
};

void PrintTo(const MethodCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// PopupTimeout accepts decimal, 0x and $ hex, so 0x1E and $1E both give 30, and a sign gives -3.
// Anything unparsable, including 2147483648 (one past the largest int32), falls back to 10.
// AlertUser is true only for 1, so "yes" reads as false.
const MethodCase MethodCases[] = {
    {"NoFile", "", false, 10},
    {"Decimal", "[AlertMethod]\nAlertUser=1\nPopupTimeout=7\n", true, 7},
    {"HexWith0x", "[AlertMethod]\nPopupTimeout=0x1E\n", false, 30},
    {"HexWithDollar", "[AlertMethod]\nPopupTimeout=$1E\n", false, 30},
    {"Negative", "[AlertMethod]\nPopupTimeout=-3\n", false, -3},
    {"Letters", "[AlertMethod]\nPopupTimeout=abc\n", false, 10},
    {"PrefixOnly", "[AlertMethod]\nPopupTimeout=0x\n", false, 10},
    {"Empty", "[AlertMethod]\nAlertUser=yes\nPopupTimeout=\n", false, 10},
    {"TooLarge", "[AlertMethod]\nPopupTimeout=2147483648\n", false, 10},
};

class AlertMethodRead : public SettingsStore, public testing::WithParamInterface<MethodCase> {};

struct ScheduleCase {
    const char* Name;
    const char* Interval; // body of section "Interval"
    TScheduleSettings Expected;
};

void PrintTo(const ScheduleCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Builds the expected times with every mode flag left false and CheckInterval at its default.
TScheduleSettings Times(std::uint16_t DH, std::uint16_t DM, std::uint16_t WH, std::uint16_t WM,
                        std::uint8_t Day) {
    TScheduleSettings S;
    S.DailyHour = DH;
    S.DailyMinute = DM;
    S.WeeklyHour = WH;
    S.WeeklyMinute = WM;
    S.ScheduledDay = Day;
    return S;
}

// Automatic mode also carries DefaultCheckInterval, so the expected record sets both fields
// together.
TScheduleSettings Automatic(TScheduleSettings S) {
    S.Automatic = true;
    S.CheckInterval = DefaultCheckInterval;
    return S;
}

TScheduleSettings Daily(TScheduleSettings S) {
    S.Daily = true;
    return S;
}

TScheduleSettings Weekly(TScheduleSettings S) {
    S.Weekly = true;
    return S;
}

constexpr const char* AllTimes = "ScheduledDailyHour=8\nScheduledDailyMinute=30\n"
                                 "ScheduledWeeklyHour=9\nScheduledWeeklyMinute=45\n"
                                 "ScheduledDay=3\n";

// The five times are read in a fixed order and the first missing or non-numeric value stops the
// rest, leaving them 0. In the automatic case DailyHour=8 is read, but DailyMinute is absent, so
// ScheduledDay=2 is never reached. Values are cut to field width without a range check: 65537 and
// $10002 in 16 bits give 1 and 2, -1 gives 65535, and 257 in 8 bits gives 1. IntervalType is
// matched as text, so "01" selects no mode.
const ScheduleCase ScheduleCases[] = {
    {"NoKeys", "", {}},
    {"AutomaticIgnoresScheduledIntervalButReadsTimes",
     "IntervalType=0\nScheduledInterval=1\nScheduledDailyHour=8\nScheduledDay=2\n",
     Automatic(Times(8, 0, 0, 0, 0))},
    {"Daily", "IntervalType=1\nScheduledInterval=0\n", Daily({})},
    {"Weekly", "IntervalType=1\nScheduledInterval=1\n", Weekly({})},
    {"ScheduledWithoutIntervalHasNoMode", "IntervalType=1\n", {}},
    {"ScheduledWithOddIntervalHasNoMode", "IntervalType=1\nScheduledInterval=2\n", {}},
    {"OtherTypeHasNoMode", "IntervalType=01\nScheduledInterval=0\n", {}},
    {"AllTimes", AllTimes, Times(8, 30, 9, 45, 3)},
    {"NonNumericFirstLeavesAllZero",
     "ScheduledDailyHour=eight\nScheduledDailyMinute=30\nScheduledWeeklyHour=9\n"
     "ScheduledWeeklyMinute=45\nScheduledDay=3\n",
     {}},
    {"EmptyWeeklyMinuteStopsThere",
     "ScheduledDailyHour=8\nScheduledDailyMinute=30\nScheduledWeeklyHour=9\n"
     "ScheduledWeeklyMinute=\nScheduledDay=3\n",
     Times(8, 30, 9, 0, 0)},
    {"MissingDayOnlyLeavesDay",
     "ScheduledDailyHour=8\nScheduledDailyMinute=30\nScheduledWeeklyHour=9\n"
     "ScheduledWeeklyMinute=45\n",
     Times(8, 30, 9, 45, 0)},
    {"CutToFieldWidth",
     "ScheduledDailyHour=65537\nScheduledDailyMinute=-1\n"
     "ScheduledWeeklyHour=$10002\nScheduledWeeklyMinute=0\nScheduledDay=257\n",
     Times(1, 65535, 2, 0, 1)},
    {"NoRangeCheck",
     "ScheduledDailyHour=30\nScheduledDailyMinute=99\nScheduledWeeklyHour=0\n"
     "ScheduledWeeklyMinute=0\nScheduledDay=9\n",
     Times(30, 99, 0, 0, 9)},
};

class ScheduleRead : public SettingsStore, public testing::WithParamInterface<ScheduleCase> {};

// Compares field by field so a failure names the exact field that differs.
void ExpectSchedule(const TScheduleSettings& Actual, const TScheduleSettings& Expected) {
    EXPECT_EQ(Actual.Daily, Expected.Daily);
    EXPECT_EQ(Actual.Weekly, Expected.Weekly);
    EXPECT_EQ(Actual.Automatic, Expected.Automatic);
    EXPECT_EQ(Actual.DailyHour, Expected.DailyHour);
    EXPECT_EQ(Actual.DailyMinute, Expected.DailyMinute);
    EXPECT_EQ(Actual.WeeklyHour, Expected.WeeklyHour);
    EXPECT_EQ(Actual.WeeklyMinute, Expected.WeeklyMinute);
    EXPECT_EQ(Actual.CheckInterval, Expected.CheckInterval);
    EXPECT_EQ(Actual.ScheduledDay, Expected.ScheduledDay);
}

} // namespace

TEST_P(AlertOptionsRead, SetsABitExactlyForOne) {
    // An empty File leaves the folder without an INI, which tests the defaults.
    if (*GetParam().File != '\0')
        WriteIni(GetParam().File);
    EXPECT_EQ(ReadAlertOptions(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertOptionsRead, testing::ValuesIn(OptionsCases),
                         CaseName<OptionsCase>);

TEST_P(AlertMethodRead, FallsBackToTenSeconds) {
    const auto& Case = GetParam();
    if (*Case.File != '\0')
        WriteIni(Case.File);
    const auto Method = ReadAlertMethod();
    EXPECT_EQ(Method.AlertUser, Case.AlertUser);
    EXPECT_EQ(Method.PopupTimeout, Case.PopupTimeout);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertMethodRead, testing::ValuesIn(MethodCases),
                         CaseName<MethodCase>);

TEST_P(ScheduleRead, StopsSilentlyAtTheFirstBadNumber) {
    // Always writes the [Interval] header, so NoKeys tests a present but empty section rather than
    // a missing file.
    WriteIni(std::string("[Interval]\n") + GetParam().Interval);
    ExpectSchedule(ReadSchedule(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleRead, testing::ValuesIn(ScheduleCases),
                         CaseName<ScheduleCase>);

TEST_F(SettingsStore, SoundFileIsTheStoredText) {
    // The blanks around the value are trimmed, but the space inside the path is kept.
    WriteIni("[Sounds]\nPlaySound=1\nSoundFile= /opt/z z/ding.wav \n");
    const auto Sound = ReadSounds();
    EXPECT_TRUE(Sound.PlaySound);
    EXPECT_EQ(Sound.SoundFile, "/opt/z z/ding.wav");
}

TEST_F(SettingsStore, LoadSettingsWithoutFileGivesDefaults) {
    // Fills every global record with non-default values first, so the test fails unless
    // LoadSettings overwrites them when no file exists.
    AlertOptions = 0xFFFFFFFF;
    AlertMethod = {true, 99};
    Sounds = {true, "x"};
    Schedule = Daily(Times(1, 2, 3, 4, 5));
    LoadSettings();
    EXPECT_EQ(AlertOptions, 0u);
    EXPECT_FALSE(AlertMethod.AlertUser);
    EXPECT_EQ(AlertMethod.PopupTimeout, 10);
    EXPECT_FALSE(Sounds.PlaySound);
    EXPECT_EQ(Sounds.SoundFile, "");
    ExpectSchedule(Schedule, {});
}

TEST_F(SettingsStore, LoadSettingsFillsAllFourRecords) {
    WriteIni(std::string("[Alerts]\naoWinXP=1\naoWormsFixes=1\n"
                         "[Sounds]\nPlaySound=1\nSoundFile=/s/a.wav\n"
                         "[AlertMethod]\nAlertUser=1\nPopupTimeout=4\n"
                         "[Interval]\nIntervalType=1\nScheduledInterval=1\n") +
             AllTimes);
    LoadSettings();
    EXPECT_EQ(AlertOptions, OptionBit(aoWinXP) | OptionBit(aoWormsFixes));
    EXPECT_TRUE(AlertMethod.AlertUser);
    EXPECT_EQ(AlertMethod.PopupTimeout, 4);
    EXPECT_TRUE(Sounds.PlaySound);
    EXPECT_EQ(Sounds.SoundFile, "/s/a.wav");
    ExpectSchedule(Schedule, Weekly(Times(8, 30, 9, 45, 3)));
}

TEST_F(SettingsStore, WriteSettingCreatesTheFileAndReadSettingSeesIt) {
    // The file does not exist yet. New sections are appended in the order they are first written,
    // which the exact file text below checks.
    WriteSetting(SectionInterval, "ScheduledDay", "5");
    WriteSetting(SectionAlerts, "aoWin95", "1");
    EXPECT_EQ(ReadSetting(SectionInterval, "ScheduledDay"), "5");
    EXPECT_EQ(IniText(), "[Interval]\nScheduledDay=5\n[Alerts]\naoWin95=1\n");
}

TEST_F(SettingsStore, FailedWriteRaisesUnableToWrite) {
    WriteIni("[Alerts]\naoWin95=0\n");
    // Makes the existing file read-only so the write must fail. The final check shows the stored
    // value is unchanged after the error.
    chmod(IniFileName.c_str(), 0444);
    try {
        WriteSetting(SectionAlerts, "aoWin95", "1");
        FAIL() << "no error raised";
    } catch (const ESettingsWriteError& Error) {
        EXPECT_STREQ(Error.what(), ("Unable to write to " + IniFileName).c_str());
    }
    EXPECT_EQ(ReadSetting(SectionAlerts, "aoWin95"), "0");
}
