/*
 * Tests RunFirstRun against a settings file in a scratch folder. It acts only when the Management
 * section's FirstRun value is exactly 0, sets that to 1 first, then adds Alerts and Sounds
 * entries. The operating system facts are passed as a TOsFacts or, with no argument, read from the
 * running system. Because the marker is written before the rest, a failed first write leaves 0 for
 * the next start, while a later failure leaves 1 and the rest unwritten.
 */
#include "settings/FirstRun.h"
#include "settings/OsQueries.h"
#include "settings/SettingsStore.h"

#include "SettingsTestDir.h"

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace zz;
using namespace zz::test;

namespace {

// Facts handed to RunFirstRun in place of querying the system; with them, aoWinXP=1 is among the
// entries written.
TOsFacts WindowsXP() {
    TOsFacts Facts;
    Facts.PlatformId = 2;
    Facts.MajorVersion = 5;
    Facts.MinorVersion = 1;
    Facts.ExtendedOk = true;
    Facts.ProductType = 1;
    return Facts;
}

class FirstRun : public SettingsDirTest {
protected:
    // The expected SoundFile value: a Sounds folder under the test folder.
    std::string SoundFile() const { return Dir + "/Sounds/alertreceived.wav"; }
};

struct MarkerCase {
    const char* Name;
    const char* Marker; // the "Management" section's body
    bool Runs;
};

void PrintTo(const MarkerCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// 0 counts after trimming blanks and one pair of quotes, with the key in any case; anything else,
// including 00, leaves the file alone.
const MarkerCase MarkerCases[] = {
    {"Zero", "FirstRun=0\n", true},
    {"ZeroWithBlanks", "FirstRun= 0 \n", true},
    {"ZeroQuoted", "FirstRun=\"0\"\n", true},
    {"ZeroAnyCase", "FIRSTRUN=0\n", true},
    {"Missing", "", false},
    {"Empty", "FirstRun=\n", false},
    {"One", "FirstRun=1\n", false},
    {"DoubleZero", "FirstRun=00\n", false},
    {"ZeroAndMore", "FirstRun=0x\n", false},
};

class FirstRunMarker : public FirstRun, public testing::WithParamInterface<MarkerCase> {};

} // namespace

TEST_P(FirstRunMarker, ActsOnlyOnExactlyZero) {
    const std::string Before = std::string("[Management]\n") + GetParam().Marker;
    WriteIni(Before);
    RunFirstRun(WindowsXP());
    // When nothing runs, the whole file must be byte for byte what was written.
    if (GetParam().Runs)
        EXPECT_EQ(ReadSetting(SectionManagement, "FirstRun"), "1");
    else
        EXPECT_EQ(IniText(), Before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstRunMarker, testing::ValuesIn(MarkerCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FirstRun, NoFileIsNoFirstRun) {
    RunFirstRun(WindowsXP());
    EXPECT_FALSE(std::filesystem::exists(IniFileName));
}

TEST_F(FirstRun, WritesMarkerOptionsAndSoundInOrder) {
    WriteIni("[Management]\nFirstRun=0\n");
    RunFirstRun(WindowsXP());
    EXPECT_EQ(IniText(), "[Management]\nFirstRun=1\n"
                         "[Alerts]\naoWinXP=1\naoWormsFixes=1\n"
                         "[Sounds]\nPlaySound=1\nSoundFile=" +
                             SoundFile() + "\n");
}

// Existing entries are set or kept, never cleared: aoWin98 and the AlertMethod section survive,
// and PlaySound and SoundFile are overwritten in place.
TEST_F(FirstRun, AddsToTheInstalledFileAndNeverClears) {
    WriteIni("[Alerts]\naoWin98=1\naoWinXP=0\n"
             "[Sounds]\nPlaySound=0\nSoundFile=/old.wav\n"
             "[AlertMethod]\nAlertUser=0\nPopupTimeout=3\n"
             "[Management]\nFirstRun=0\n");
    RunFirstRun(WindowsXP());
    EXPECT_EQ(IniText(), "[Alerts]\naoWin98=1\naoWinXP=1\naoWormsFixes=1\n"
                         "[Sounds]\nPlaySound=1\nSoundFile=" +
                             SoundFile() +
                             "\n"
                             "[AlertMethod]\nAlertUser=0\nPopupTimeout=3\n"
                             "[Management]\nFirstRun=1\n");
}

// On the running system only aoWormsFixes is written, not aoWinXP.
TEST_F(FirstRun, OnThisSystemOnlyWormFixes) {
    WriteIni("[Management]\nFirstRun=0\n");
    RunFirstRun();
    EXPECT_EQ(ReadSetting(SectionAlerts, "aoWormsFixes"), "1");
    EXPECT_EQ(ReadSetting(SectionAlerts, "aoWinXP"), "");
}

TEST_F(FirstRun, FailedFirstWriteLeavesTheMarkerForTheNextStart) {
    const std::string Before = "[Management]\nFirstRun=0\n";
    WriteIni(Before);
    // A read-only file makes the first write, the marker's, fail, and the error names the file.
    chmod(IniFileName.c_str(), 0444);
    try {
        RunFirstRun(WindowsXP());
        FAIL() << "no error raised";
    } catch (const ESettingsWriteError& Error) {
        EXPECT_EQ(Error.what(), "Unable to write to " + IniFileName);
    }
    EXPECT_EQ(IniText(), Before);
}

TEST_F(FirstRun, FailureAfterTheMarkerStopsTheRest) {
    WriteIni("[Management]\nFirstRun=0\n");
    TOsFacts NT4;
    NT4.PlatformId = 2;
    NT4.MajorVersion = 4;
    NT4.RegistryCSDVersion = 0x0A00;
    // These facts make RunFirstRun raise EConvertError after the marker is already 1, and no
    // Alerts or Sounds entry is written.
    EXPECT_THROW(RunFirstRun(NT4), EConvertError);
    EXPECT_EQ(IniText(), "[Management]\nFirstRun=1\n");
}
