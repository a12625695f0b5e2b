// The zozuzizu-feed commands as a user or a script runs them.
#include "Processes.h"
#include "TempDir.h"

#include "feed/FeedDatabase.h"
#include "feed/SqliteQuery.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

// Runs the feed program with Args as its command line, with the executable path put first.
test::ProgramResult Feed(std::vector<std::string> Args) {
    Args.insert(Args.begin(), test::FeedExe());
    return test::RunProgram(Args);
}

// Opens the database read-only, so a check cannot change it. std::get throws if RunQuery gave
// anything but a result set, and that fails the test.
ResultSet Query(const std::string& Path, const std::string& Sql) {
    FeedDatabase Db(Path, FeedDatabase::Access::ReadOnly);
    return std::get<ResultSet>(RunQuery(Db.Handle(), Sql));
}

TEST(CommandLineTest, InitAndAddRows) {
    test::TempDir Dir;
    const std::string Db = Dir.File("feed.db");
    ASSERT_EQ(Feed({"init", "--db", Db}).ExitCode, 0);
    // A fresh database holds 11 operating systems; the "--os 12" case in the next test relies on
    // 12 being absent.
    EXPECT_EQ(Query(Db, "SELECT ID FROM tbl_OS").Rows.size(), 11u);

    const std::string Title(600, 'x');
    // A 600-character title, an alert above 255 and an ID above 32 bits all go in unchanged. The
    // two OS IDs give two link rows, which the last check counts.
    const auto Update = Feed({"add-update", "--db", Db, "--title", Title, "--alert", "260", "--os",
                              "9,10", "--date", "2024-05-01 10:00:00", "--id", "4294967297"});
    EXPECT_EQ(Update.ExitCode, 0) << Update.Err;
    EXPECT_EQ(Update.Out, "4294967297\n");
    // With no --id, the next update takes one more than the highest ID, 4294967298. "--alert=1" is
    // read the same as "--alert 1".
    const auto Next =
        Feed({"add-update", "--db", Db, "--title", "Ünïcødé – 日本", "--alert=1", "--os", "1"});
    EXPECT_EQ(Next.Out, "4294967298\n");
    // Viruses number their IDs apart from updates, so the first virus gets 1 even though updates
    // already reach 4294967298, and a negative alert is taken.
    const auto Virus = Feed({"add-virus", "--db", Db, "--title", "Worm", "--alert", "-3"});
    EXPECT_EQ(Virus.Out, "1\n");

    const ResultSet Rows =
        Query(Db, "SELECT ID, Title, Alert, DateAdded FROM tbl_Updates ORDER BY ID");
    ASSERT_EQ(Rows.Rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(Rows.Rows[0][1]), Title);
    EXPECT_EQ(std::get<std::int64_t>(Rows.Rows[0][2]), 260);
    EXPECT_EQ(std::get<std::string>(Rows.Rows[0][3]), "2024-05-01 10:00:00");
    EXPECT_EQ(std::get<std::string>(Rows.Rows[1][1]), "Ünïcødé – 日本");
    // With no --date, the row gets the time it was added, and that time must pass IsValidDateTime.
    EXPECT_TRUE(IsValidDateTime(std::get<std::string>(Rows.Rows[1][3])));
    EXPECT_EQ(Query(Db, "SELECT OSID FROM tbl_UpdatesOS WHERE UpdateID = 4294967297").Rows.size(),
              2u);
}

TEST(CommandLineTest, WrongUsageAndRefusedRows) {
    test::TempDir Dir;
    const std::string Db = Dir.File("feed.db");
    ASSERT_EQ(Feed({"init", "--db", Db}).ExitCode, 0);
    // Exit 2 is wrong usage; exit 1 is a command that ran and then failed on the database or on
    // the rows it refused.
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Message;
    } Cases[] = {
        {{}, 2, "Commands:"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"init"}, 2, "--db is required"},
        {{"add-virus", "--db", Db, "--title", "t"}, 2, "--alert is required"},
        {{"add-virus", "--db", Db, "--title", "t", "--alert", "x"}, 2, "not a valid number"},
        {{"add-virus", "--db", Db, "--title", "t", "--alert", "4294967296"},
         2,
         "not a valid number"},
        {{"add-virus", "--db", Db, "--title", "t", "--alert", "1", "--date", "2024-02-30 10:00:00"},
         2,
         "is not YYYY-MM-DD HH:MM:SS"},
        {{"add-virus", "--db", Db, "--title", "t", "--alert", "1", "--id", "0"},
         2,
         "--id must be 1 or more"},
        {{"add-virus", "--db", Db, "--title", "\xff", "--alert", "1"}, 2, "not valid UTF-8"},
        {{"add-virus", "--db", Db, "--title", "t", "--alert", "1", "--os", "1"},
         2,
         "add-virus has no option --os"},
        {{"add-update", "--db", Db, "--title", "t", "--alert", "1", "--os", "12"},
         1,
         "operating system 12 is not in tbl_OS"},
        {{"add-update", "--db", Db, "--title", "t", "--alert", "1", "--os", "1,,2"},
         2,
         "not a valid number"},
        {{"add-virus", "--db", Dir.File("none.db"), "--title", "t", "--alert", "1"},
         1,
         "cannot open database"},
        {{"serve", "--db", Db, "--listen", "0.0.0.0:0"}, 2, "only loopback addresses"},
        {{"serve", "--db", Db, "--listen", "10.1.2.3:1433"}, 2, "only loopback addresses"},
        {{"serve", "--db", Db, "--listen", "127.0.0.1:99999"}, 2, "is not a number"},
        {{"serve", "--db", Db, "--fault-on", "everything"}, 2, "fault-on takes"},
        {{"serve", "--db", Db, "--delay-ms", "-1"}, 2, "delay-ms takes a number"},
        {{"serve", "--db", Dir.File("none.db")}, 1, "cannot open database"},
    };
    // Each case checks the exit code and that stderr contains its message; the first argument
    // labels a failure.
    for (const auto& [Args, Exit, Message] : Cases) {
        const auto Result = Feed(Args);
        const std::string Shown = Args.empty() ? "(none)" : Args[0];
        EXPECT_EQ(Result.ExitCode, Exit) << Shown << ": " << Result.Err;
        EXPECT_NE(Result.Err.find(Message), std::string::npos) << Shown << ": " << Result.Err;
    }
    // An explicit ID that is already taken is refused with exit 1 and a message naming that ID.
    const auto Twice = Feed({"add-virus", "--db", Db, "--title", "t", "--alert", "1", "--id", "5"});
    ASSERT_EQ(Twice.ExitCode, 0);
    const auto Again = Feed({"add-virus", "--db", Db, "--title", "t", "--alert", "1", "--id", "5"});
    EXPECT_EQ(Again.ExitCode, 1);
    EXPECT_NE(Again.Err.find("ID 5 already exists"), std::string::npos) << Again.Err;
}

TEST(CommandLineTest, HelpNamesEveryCommandAndFault) {
    const auto Help = Feed({"--help"});
    EXPECT_EQ(Help.ExitCode, 0);
    for (const char* Word :
         {"init", "add-update", "add-virus", "demo", "serve", "--listen", "--log", "--user",
          "--password", "--delay-ms", "--drop-after-rows", "--null-column", "--wrong-type-column",
          "--refuse-login", "--silent-login", "--fault-on", "fault:"})
        EXPECT_NE(Help.Out.find(Word), std::string::npos) << Word;
    // serve --help prints exactly the same text as --help.
    EXPECT_EQ(Feed({"serve", "--help"}).Out, Help.Out);
}

TEST(CommandLineTest, DemoAddsADayOfAllLevels) {
    test::TempDir Dir;
    const std::string Db = Dir.File("demo.db");
    const auto Demo = Feed({"demo", "--db", Db});
    ASSERT_EQ(Demo.ExitCode, 0) << Demo.Err;
    // The first 10 characters are the local date as YYYY-MM-DD; the SQL below also uses the local
    // date, so the two agree.
    const std::string Today = LocalDateTimeNow().substr(0, 10);
    EXPECT_NE(Demo.Out.find(Today), std::string::npos);
    const ResultSet Levels = Query(
        Db, "SELECT DISTINCT Alert FROM (SELECT Alert, DateAdded FROM tbl_Updates UNION ALL SELECT "
            "Alert, DateAdded FROM tbl_Viruses) WHERE date(DateAdded) = date('now', 'localtime')");
    // Four distinct alert levels among the rows dated today, across updates and viruses together.
    EXPECT_EQ(Levels.Rows.size(), 4u);
    EXPECT_GE(Query(Db, "SELECT DISTINCT OSID FROM tbl_UpdatesOS").Rows.size(), 5u);
    EXPECT_GE(Query(Db, "SELECT ID FROM tbl_Viruses").Rows.size(), 3u);
}

} // namespace
} // namespace zz
