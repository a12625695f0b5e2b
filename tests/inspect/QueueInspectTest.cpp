// queries and queue against real queue files; nothing may be deleted.
#include "InspectFiles.h"
#include "InspectProcess.h"

#include "alerts/QueryBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using Json = nlohmann::ordered_json;

namespace {

// Copies of the builder's query texts as std::string, so the expected queries can be assembled
// with +.
const std::string UpdatesQuery(zz::UpdatesQuery);
const std::string VirusQuery(zz::VirusQuery);

// With these options the updates query ends with the OS list (2,6,8,9,10), the one that Updates
// adds.
const char* const ExampleSettings = "[Alerts]\naoWin98=1\naoWin2000Wrk=1\naoWinXP=1\n"
                                    "aoWormsFixes=1\n";

QString Q(const std::string& Text) {
    return QString::fromStdString(Text);
}

// Builds the expected updates query for these settings, where Excluded is a parenthesised ID list
// or empty. The exclusion ends with a space and the OS clause starts with one, so "(17)" gives two
// spaces after (NOT (U.ID IN (17))), while an empty list adds nothing.
std::string Updates(const std::string& Excluded) {
    const std::string Exclusion = Excluded.empty() ? "" : " AND (NOT (U.ID IN " + Excluded + ")) ";
    return UpdatesQuery + Exclusion + " AND (UOS.OSID IN (2,6,8,9,10)) ";
}

// The object that queries prints, with the updates query first.
Json Queries(const std::string& UpdatesSQL, const std::string& VirusSQL) {
    Json Document;
    Document["UpdatesSQL"] = UpdatesSQL;
    Document["VirusSQL"] = VirusSQL;
    return Document;
}

} // namespace

// Today's queue holds updates 17 and 23 and virus 5. So the updates query excludes (17,23) in file
// order and the virus query excludes (5). Record 23 is not marked shown and is excluded all the
// same.
TEST(InspectQueries, WorkedExampleFromTodaysQueueFile) {
    const TNotifierDir Dir;
    Dir.WriteSettings(ExampleSettings);
    const std::string Queue = Dir.TempFile(TodaysQueueName());
    const std::string Bytes = RecordBytes(17, 0, "Cumulative update", 4, 1) +
                              RecordBytes(5, 1, "W32.Sasser.Worm", 3, 1) +
                              RecordBytes(23, 0, "Font driver fix");
    WriteBytes(Queue, Bytes);
    // A file beside the queue in Temp, checked afterwards to see it was left alone.
    WriteBytes(Dir.TempFile("notes.txt"), "kept");

    const TInspectRun Run = RunInspect({"queries", "--dir", Q(Dir.Path())});

    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(
        Run.Json(),
        Queries(UpdatesQuery + " AND (NOT (U.ID IN (17,23)))  AND (UOS.OSID IN (2,6,8,9,10)) ",
                VirusQuery + " AND (NOT (ID IN (5))) "));
    EXPECT_EQ(ReadBytes(Queue), Bytes) << "the queue file is read, not deleted";
    EXPECT_EQ(ReadBytes(Dir.TempFile("notes.txt")), "kept");
}

// Three queue files: two in Temp named by date and one outside it. --date takes a zero-padded
// date, as --date X or --date=X, and finds the unpadded file name. A date with no file gives no
// exclusions, and --queue reads any path. The December file holds only update 99, so the virus
// query stays bare.
TEST(InspectQueries, DateAndQueueChooseTheFile) {
    const TNotifierDir Dir;
    Dir.WriteSettings(ExampleSettings);
    WriteBytes(Dir.TempFile("2005-3-7.tmp"), RecordBytes(17, 0, "a") + RecordBytes(5, 1, "b"));
    WriteBytes(Dir.TempFile("2005-12-25.tmp"), RecordBytes(99, 0, "c"));
    // ID 4294967295, the largest 32-bit value, must be printed in full.
    WriteBytes(Dir.File("elsewhere.tmp"), RecordBytes(4294967295u, 1, "d"));
    const struct {
        QStringList Arguments;
        std::string UpdatesSQL;
        std::string VirusSQL;
    } Cases[] = {
        {{"--date", "2005-03-07"}, Updates("(17)"), VirusQuery + " AND (NOT (ID IN (5))) "},
        {{"--date=2005-12-25"}, Updates("(99)"), VirusQuery},
        {{"--date", "2005-03-08"}, Updates(""), VirusQuery},
        {{"--queue", Q(Dir.File("elsewhere.tmp"))},
         Updates(""),
         VirusQuery + " AND (NOT (ID IN (4294967295))) "},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
        const TInspectRun Run =
            RunInspect(QStringList{"queries", "--dir", Q(Dir.Path())} + Case.Arguments);
        ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
        EXPECT_EQ(Run.Json(), Queries(Case.UpdatesSQL, Case.VirusSQL));
    }
    EXPECT_TRUE(std::filesystem::exists(Dir.TempFile("2005-3-7.tmp")));
}

// With no settings file no option is set, and both queries print as @NULL.
TEST(InspectQueries, NoOptionsGiveNullTexts) {
    const TNotifierDir Dir;
    const TInspectRun Run = RunInspect({"queries", "--dir", Q(Dir.Path())});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(Run.Json(), Queries("@NULL", "@NULL"));
}

// Exit code 2 is for bad arguments: an unpadded date, 29 February in 2005, month 13, words, an
// empty date, or --date together with --queue. Exit code 1 is for a queue file that is missing or
// is a folder. Every case prints nothing to stdout and something to stderr.
TEST(InspectQueries, BadDateOrMissingQueueFileFails) {
    const TNotifierDir Dir;
    const struct {
        QStringList Arguments;
        int ExitCode;
    } Cases[] = {
        {{"--date", "2005-3-7"}, 2},
        {{"--date", "2005-02-29"}, 2},
        {{"--date", "2005-13-01"}, 2},
        {{"--date", "yesterday"}, 2},
        {{"--date", ""}, 2},
        {{"--date", "2005-03-07", "--queue", "x.tmp"}, 2},
        {{"--queue", Q(Dir.File("missing.tmp"))}, 1},
        {{"--queue", Q(Dir.Path())}, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
        const TInspectRun Run =
            RunInspect(QStringList{"queries", "--dir", Q(Dir.Path())} + Case.Arguments);
        EXPECT_EQ(Run.ExitCode, Case.ExitCode);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err, "");
    }
}

// 1000 bytes are one 512-byte record and 488 bytes of a second. The partial second record is not
// printed, and the file keeps its 1000 bytes.
TEST(InspectQueue, WholeRecordsOnlyAndFieldsAsStored) {
    const TNotifierDir Dir;
    const std::string File = Dir.TempFile("2005-3-7.tmp");
    // A record and 488 bytes of a second one.
    WriteBytes(File, RecordBytes(17, 0, "Cumulative update", 4, 1) + std::string(488, 'z'));

    const TInspectRun Run = RunInspect({"queue", Q(File)});

    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(Run.Json(), Json::parse(R"([{
        "Title": "Cumulative update", "Alert": 4, "ID": 17, "IsVirus": false, "Shown": true,
        "DetailURL": "https://alerts.velantis.example/update_details.asp?id=17"}])"));
    EXPECT_EQ(ReadBytes(File).size(), 1000u);
}

// The second record, at offset 512, has a 500-byte title with no zero byte, so the title runs
// right up to the Alert field.
TEST(InspectQueue, ForeignRecord) {
    const TNotifierDir Dir;
    const std::string File = Dir.File("foreign.tmp");
    // No zero byte in the title, a Latin-1 byte that is no UTF-8, flags of 2 and 255, and the
    // reserved bytes set.
    const std::string Start = "W32.M\xE4use.Worm ";
    const std::string Fill(500 - Start.size(), 'x');
    // IsVirus 2 and Shown 255 both print as true, Alert 9 comes through as stored, and the
    // reserved bytes do not show in the output.
    std::string Record = RecordBytes(4294967295u, 2, Start + Fill, 9, 255);
    for (const std::size_t Reserved : {501, 502, 503, 510, 511})
        Record[Reserved] = '\x7F';
    WriteBytes(File, RecordBytes(1, 0, "first") + Record);

    const TInspectRun Run = RunInspect({"queue", Q(File)});

    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    const Json Records = Run.Json();
    ASSERT_EQ(Records.size(), 2u);
    Json Expected;
    Expected["Title"] = "W32.M\xEF\xBF\xBDuse.Worm " + Fill; // U+FFFD for the foreign byte
    Expected["Alert"] = 9;
    Expected["ID"] = 4294967295u;
    Expected["IsVirus"] = true;
    Expected["Shown"] = true;
    Expected["DetailURL"] = "https://alerts.velantis.example/virus_details.asp?id=4294967295";
    EXPECT_EQ(Records[1], Expected);
}

// An empty file gives an empty list with exit code 0. A missing file or a folder gives exit code 1
// and the message naming that path.
TEST(InspectQueue, EmptyMissingAndUnreadableFiles) {
    const TNotifierDir Dir;
    WriteBytes(Dir.File("empty.tmp"), "");
    const TInspectRun Empty = RunInspect({"queue", Q(Dir.File("empty.tmp"))});
    ASSERT_EQ(Empty.ExitCode, 0) << Empty.Err;
    EXPECT_EQ(Empty.Json(), Json::array());

    for (const std::string& Bad : {Dir.File("missing.tmp"), Dir.Path()}) {
        SCOPED_TRACE(Bad);
        const TInspectRun Run = RunInspect({"queue", Q(Bad)});
        EXPECT_EQ(Run.ExitCode, 1);
        EXPECT_EQ(Run.Out, "");
        EXPECT_EQ(Run.Err, "Cannot read queue file " + Bad + "\n");
    }
}
