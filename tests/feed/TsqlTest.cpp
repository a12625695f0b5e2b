// The feed against FreeTDS's own command-line client.
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace zz {
namespace {

using Rows = std::set<std::vector<std::string>>;

// Connects tsql to the fixture's local port and passes Script. It sets TDSVER=7.4 in the program's
// environment.
test::ProgramResult Tsql(int Port, const std::string& Password, const std::string& Script) {
    return test::RunProgram(
        {"tsql", "-H", "127.0.0.1", "-p", std::to_string(Port), "-U", "zarevazura", "-P", Password},
        Script, {{"TDSVER", "7.4"}});
}

// The data lines of tsql's tab-separated output (header lines name the Title column).
Rows DataRows(const std::string& Output) {
    // A set, so row order and duplicate rows do not affect the comparisons.
    Rows Out;
    std::istringstream In(Output);
    for (std::string Line; std::getline(In, Line);) {
        // Lines without a tab are dropped, so single-column result rows never appear here; the
        // error test relies on that.
        if (Line.find('\t') == std::string::npos || Line.find("Title") != std::string::npos)
            continue;
        std::vector<std::string> Fields;
        std::istringstream Cells(Line);
        for (std::string Cell; std::getline(Cells, Cell, '\t');)
            Fields.push_back(Cell);
        Out.insert(Fields);
    }
    return Out;
}

TEST(TsqlTest, ReadsExactlyTodaysRowsOfBothNotifierQueries) {
    test::ServerFixture Server;
    const auto Updates =
        Tsql(Server.Port(), test::FeedPassword, test::NotifierUpdatesQuery() + "\ngo\nquit\n");
    EXPECT_EQ(DataRows(Updates.Out),
              (Rows{{"1", "XP flaw", "4"}, {"4294967297", test::FeedFixture::LongTitle, "260"}}))
        << Updates.Out << Updates.Err;
    // The row count line is checked separately, because DataRows ignores lines without tabs.
    EXPECT_NE(Updates.Out.find("(2 rows affected)"), std::string::npos);

    const auto Virus =
        Tsql(Server.Port(), test::FeedPassword, test::NotifierVirusQuery() + "\ngo\nquit\n");
    EXPECT_EQ(DataRows(Virus.Out), (Rows{{"Worm C", "4", "7"}})) << Virus.Out << Virus.Err;
}

TEST(TsqlTest, ErrorsReachTheClientAndTheSessionGoesOn) {
    test::ServerFixture Server;
    const auto Result = Tsql(Server.Port(), test::FeedPassword,
                             "SELECT * FROM nosuchtable\ngo\nSELECT ID FROM tbl_OS WHERE ID = "
                             "11\ngo\nquit\n");
    // Out and Err are searched together, so the check holds whichever stream the message arrives
    // on.
    EXPECT_NE((Result.Out + Result.Err).find("Msg 208"), std::string::npos);
    EXPECT_NE((Result.Out + Result.Err).find("Invalid object name 'nosuchtable'."),
              std::string::npos);
    EXPECT_EQ(DataRows(Result.Out), Rows{}) << "single-column rows have no tab";
    // The second batch's value on a line of its own shows that the session still answered after
    // the failed batch.
    EXPECT_NE(Result.Out.find("\n11\n"), std::string::npos) << Result.Out;
}

TEST(TsqlTest, AWrongPasswordIsRefused) {
    test::ServerFixture Server;
    const auto Result = Tsql(Server.Port(), "wrong", "SELECT 1\ngo\nquit\n");
    // A refused login must also end tsql with a non-zero exit code.
    EXPECT_NE(Result.ExitCode, 0);
    EXPECT_NE((Result.Out + Result.Err).find("Login failed for user 'zarevazura'."),
              std::string::npos)
        << Result.Out << Result.Err;
}

} // namespace
} // namespace zz
