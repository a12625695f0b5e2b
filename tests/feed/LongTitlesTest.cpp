// Titles far longer than an alert record keeps: the feed serves them whole as NVARCHAR(MAX), and
// the notifier's check reads no more of them than it keeps, in memory or on the wire.
#include "FeedFixture.h"
#include "InProcessCheck.h"
#include "RecordingRelay.h"
#include "ServerFixture.h"

#include "alerts/AlertsQueue.h"
#include "alerts/QueryBuilder.h"
#include "settings/SettingsRecords.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace zz {
namespace {

constexpr std::size_t Titles = 100;
constexpr std::size_t LongTitleBytes = 5'000'000;
constexpr std::size_t KeptBytes = 499;
constexpr long BoundKb = 10 * 1024;

// The title of alert Number: its number first, so that each record shows whose it is.
std::string NumberedTitle(std::size_t Number, std::size_t Bytes) {
    std::string Title = "Alert " + std::to_string(Number) + " ";
    Title.resize(Bytes, 'x');
    return Title;
}

// Adds the viruses of today 1001 to 1100, whose titles have TitleBytes bytes.
void AddViruses(test::FeedFixture& Feed, std::size_t TitleBytes) {
    for (std::size_t Number = 1; Number <= Titles; ++Number)
        Feed.Writer().AddVirus({NumberedTitle(Number, TitleBytes), 2,
                                test::LocalDay(0) + " 09:00:00",
                                static_cast<std::int64_t>(1000 + Number)});
}

// A field of this process's status, in kB.
long StatusKb(const std::string& Field) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.starts_with(Field + ":"))
            return std::stol(Line.substr(Field.size() + 1));
    throw std::runtime_error("no " + Field + " in /proc/self/status");
}

// How far above its resident memory before Run this process's peak went while Run ran.
long PeakGrowthKb(const std::function<void()>& Run) {
    malloc_trim(0);
    std::ofstream Peak("/proc/self/clear_refs");
    if (!(Peak << "5" << std::flush)) // the peak starts again from here
        throw std::runtime_error("the peak of this process cannot be reset");
    const long Before = StatusKb("VmRSS");
    Run();
    return StatusKb("VmHWM") - Before;
}

// The records of the alerts added above, by number.
std::map<std::size_t, std::string> AddedTitles(const test::CheckOutcome& Outcome) {
    std::map<std::size_t, std::string> Found;
    for (const TAlertItem& Record : Outcome.Records)
        if (Record.ID > 1000)
            Found[Record.ID - 1000] = TitleOf(Record);
    return Found;
}

TEST(LongTitlesTest, TsqlReadsATitleOfFiveMegabytesWhole) {
    test::ServerFixture Server;
    Server.Data().Writer().AddVirus(
        {NumberedTitle(1, LongTitleBytes), 2, test::LocalDay(0) + " 09:00:00", 1001});
    const auto Result = test::RunProgram(
        {"tsql", "-H", "127.0.0.1", "-p", std::to_string(Server.Port()), "-U", "zarevazura", "-P",
         test::FeedPassword, "-D", "zarevazura"},
        "SELECT Title FROM tbl_Viruses WHERE ID = 1001\ngo\nquit\n", {{"TDSVER", "7.4"}});
    EXPECT_NE(Result.Out.find(NumberedTitle(1, LongTitleBytes) + "\n"), std::string::npos)
        << Result.Err;
}

// The notifier's check, run here, against 100 titles of 5 MB and against 100 ordinary ones.
TEST(LongTitlesTest, ACheckReadsOfEachTitleOnlyWhatItsRecordKeeps) {
    const std::string VirusSQL = BuildVirusSQL(OptionBit(aoWormsFixes), TAlertsQueue());
    test::ServerFixture Ordinary;
    AddViruses(Ordinary.Data(), 60);
    // The first check loads the driver and what it brings, which stay: no part of the compared.
    ASSERT_EQ(AddedTitles(test::CheckViruses(Ordinary.Port(), VirusSQL)).size(), Titles);
    const long OrdinaryKb = PeakGrowthKb([&] { test::CheckViruses(Ordinary.Port(), VirusSQL); });

    test::ServerFixture Server;
    AddViruses(Server.Data(), LongTitleBytes);
    test::CheckOutcome Outcome;
    const long LongKb =
        PeakGrowthKb([&] { Outcome = test::CheckViruses(Server.Port(), VirusSQL); });
    EXPECT_TRUE(Outcome.Logged.empty()) << Outcome.Logged.front();
    const auto Found = AddedTitles(Outcome);
    ASSERT_EQ(Found.size(), Titles);
    for (const auto& [Number, Title] : Found)
        EXPECT_EQ(Title, NumberedTitle(Number, KeptBytes)) << "alert " << Number;
    EXPECT_LE(LongKb, OrdinaryKb + BoundKb) << "an ordinary check's peak: +" << OrdinaryKb << " kB";

    // Once more through a relay, which holds what crosses: no title is even sent whole.
    test::RecordingRelay Relay(Server.Port());
    ASSERT_EQ(AddedTitles(test::CheckViruses(Relay.Port(), VirusSQL)).size(), Titles);
    EXPECT_LT(Relay.Recorded().size(), LongTitleBytes);
}

} // namespace
} // namespace zz
