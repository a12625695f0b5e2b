// The feed against tedious, an independent TDS client for Node.js.
#include "ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace zz {
namespace {

using Json = nlohmann::json;
using Rows = std::multiset<std::vector<std::string>>;

// A multiset ignores row order but still counts duplicates; each row must be a JSON array of
// strings.
Rows AsRows(const Json& Array) {
    Rows Out;
    for (const Json& R : Array)
        Out.insert(R.get<std::vector<std::string>>());
    return Out;
}

TEST(TediousTest, ExecSqlBatchExecSqlCancelAndLogin) {
    // Skips rather than fails when tedious cannot be installed.
    if (const auto Error = test::InstallTedious())
        GTEST_SKIP() << "npm cannot install tedious@18 (no npm, or registry unreachable): "
                     << *Error;
    test::ServerFixture Server;
    // Runs the Node.js client against a live server, passing the port, password and both queries
    // and finding tedious through NODE_PATH; it prints one JSON object with a key for each step.
    const auto Result = test::RunProgram(
        {"node", ZZ_FEED_TEST_DIR "/tedious_client.js", std::to_string(Server.Port()),
         test::FeedPassword, test::NotifierUpdatesQuery(), test::NotifierVirusQuery()},
        "", {{"NODE_PATH", std::string(ZZ_FEED_NPM_DIR) + "/node_modules"}});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const Json Out = Json::parse(Result.Out);
    const Rows Updates{{"1", "XP flaw", "4"}, {"4294967297", test::FeedFixture::LongTitle, "260"}};
    EXPECT_EQ(AsRows(Out["batch"]), Updates);
    EXPECT_EQ(AsRows(Out["execSql"]), (Rows{{"Worm C", "4", "7"}}));
    EXPECT_EQ(Out["missing"], 208);
    EXPECT_EQ(Out["cancel"], "ECANCEL");
    EXPECT_EQ(AsRows(Out["afterCancel"]), Updates);
    EXPECT_EQ(Out["wrongPassword"], "ELOGIN");
}

} // namespace
} // namespace zz
