// check: one real check through FreeTDS against zozuzizu-feed, pointed at by TDSPORT.
#include "FeedProcess.h"
#include "InspectFiles.h"
#include "InspectProcess.h"

#include "common/AppConst.h"

#include "alerts/QueryBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// Copies of the builder's query texts as std::string, so the expected queries can be built with +.
const std::string UpdatesQuery(zz::UpdatesQuery);
const std::string VirusQuery(zz::VirusQuery);

// The JSON record that check is expected to print for a row. Shown is always false, and DetailURL
// is the update or virus details URL with the ID appended.
Json Record(const std::string& Title, int Alert, std::uint32_t ID, bool IsVirus) {
    Json Item;
    Item["Title"] = Title;
    Item["Alert"] = Alert;
    Item["ID"] = ID;
    Item["IsVirus"] = IsVirus;
    Item["Shown"] = false;
    Item["DetailURL"] =
        std::string(IsVirus ? zz::VirusDetailsURL : zz::UpdateDetailsURL) + std::to_string(ID);
    return Item;
}

// TDSPORT is set only in the child's environment, so FreeTDS in zozuzizu-inspect connects to the
// feed's port and the test process's own environment is left as it was.
TInspectRun RunCheck(const TNotifierDir& Dir, std::uint16_t Port) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("TDSPORT", QString::number(Port));
    return RunInspect({"check", "--dir", QString::fromStdString(Dir.Path())}, {}, Environment);
}

class InspectCheck : public testing::Test {
protected:
    void SetUp() override {
        if (zz::DBServer != "127.0.0.1")
            GTEST_SKIP() << "the feed serves loopback only; DBServer is " << zz::DBServer;
        // aoWinXP shows up as the OS list (9,10) in the expected updates query.
        Dir.WriteSettings("[Alerts]\naoWinXP=1\naoWormsFixes=1\n");
    }

    TNotifierDir Dir;
    TFeedProcess Feed;
};

} // namespace

// Of the six feed rows only 11 and 21 come back. Row 12 is for OS 2 alone, outside (9,10); row 13
// is dated on a past day; rows 14 and 22 are already in today's queue file and are excluded in the
// queries by their IDs.
TEST_F(InspectCheck, FindsTodaysNewRowsAndLeavesTheQueueFile) {
    Feed.AddUpdate("Buffer overrun in the RPC interface", 4, "9,10", {}, 11);
    Feed.AddUpdate("Windows 98 only", 2, "2", {}, 12);
    Feed.AddUpdate("Yesterday's XP fix", 3, "10", "2001-09-11 10:00:00", 13);
    Feed.AddUpdate("Known XP fix", 1, "9", {}, 14);
    Feed.AddVirus("W32.Nordlicht.Worm", 3, 21);
    Feed.AddVirus("Known worm", 2, 22);
    const std::string Queue = Dir.TempFile(TodaysQueueName());
    // Two shown records, one update and one virus, so each query gets its own exclusion.
    const std::string Known =
        RecordBytes(14, 0, "Known XP fix", 1, 1) + RecordBytes(22, 1, "Known worm", 2, 1);
    WriteBytes(Queue, Known);

    Feed.Serve();
    const TInspectRun Run = RunCheck(Dir, Feed.Port());

    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    Json Expected;
    // The exclusion clause ends with a space and the OS clause begins with one, hence the two
    // spaces between them.
    Expected["UpdatesSQL"] = UpdatesQuery + " AND (NOT (U.ID IN (14)))  AND (UOS.OSID IN (9,10)) ";
    Expected["VirusSQL"] = VirusQuery + " AND (NOT (ID IN (22))) ";
    Expected["records"] = {Record("Buffer overrun in the RPC interface", 4, 11, false),
                           Record("W32.Nordlicht.Worm", 3, 21, true)};
    Expected["events"] = Json::array();
    Expected["WParam"] = 100;
    Expected["LParam"] = 1;
    EXPECT_EQ(Run.Json(), Expected);
    EXPECT_EQ(ReadBytes(Queue), Known) << "the queue file is read, not deleted";
}

// The feed's only row is from a past day, so the records are empty. The exit code is still 0,
// unlike the connect failure below, and LParam is 0 for no records.
TEST_F(InspectCheck, NoRowsStillReachesTheServer) {
    Feed.AddUpdate("Yesterday's XP fix", 3, "10", "2001-09-11 10:00:00", 13);

    Feed.Serve();
    const TInspectRun Run = RunCheck(Dir, Feed.Port());

    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    const Json Result = Run.Json();
    EXPECT_EQ(Result["records"], Json::array());
    EXPECT_EQ(Result["events"], Json::array());
    EXPECT_EQ(Result["LParam"], 0);
}

// The port is taken while the feed runs and then the feed is stopped, so the run connects to a
// closed port. It ends with exit code 1, no records and one type 2 event carrying the connect
// message.
TEST_F(InspectCheck, StoppedServerIsAConnectError) {
    Feed.AddUpdate("Buffer overrun in the RPC interface", 4, "9,10", {}, 11);
    Feed.Serve();
    const std::uint16_t Port = Feed.Port();
    Feed.Stop();

    const TInspectRun Run = RunCheck(Dir, Port);

    EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
    const Json Result = Run.Json();
    EXPECT_EQ(Result["records"], Json::array());
    EXPECT_EQ(Result["events"],
              Json::parse(R"([{"type": 2, "message": "Cannot connect to Velantis server"}])"));
    EXPECT_EQ(Result["WParam"], 100);
    EXPECT_EQ(Result["LParam"], 0);
}

// The error is logged as the worker logs it, and the rows read before it are still printed.
TEST_F(InspectCheck, ABadValueEndsTheCheckWithTheLoadError) {
    Feed.AddUpdate("Buffer overrun in the RPC interface", 4, "9,10", {}, 11);
    Feed.AddVirus("W32.Nordlicht.Worm", 3, 21);
    // With --fault-on virus the fault comes during the virus rows. The update row read before it
    // is still printed, LParam stays 1 and the exit code is 0 despite the error event.
    Feed.Serve({"--null-column", "Alert", "--fault-on", "virus"});

    const TInspectRun Run = RunCheck(Dir, Feed.Port());

    EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
    const Json Result = Run.Json();
    EXPECT_EQ(Result["records"],
              Json::array({Record("Buffer overrun in the RPC interface", 4, 11, false)}));
    EXPECT_EQ(Result["events"], Json::parse(R"([{"type": 2, "message":
                  "An error has occured while loading data from server"}])"));
    EXPECT_EQ(Result["LParam"], 1);
}

TEST_F(InspectCheck, NothingToCheckWithoutOptions) {
    // aoWinXP=0 is off and aoWormsFixes=yes is not taken as on, so no option is set. The run gives
    // exit code 2, nothing on stdout and the message on stderr.
    Dir.WriteSettings("[Alerts]\naoWinXP=0\naoWormsFixes=yes\n");

    Feed.Serve();
    const TInspectRun Run = RunCheck(Dir, Feed.Port());

    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find("Nothing to check"), std::string::npos) << Run.Err;
}

// Only the start of a long title is read, as much as a record keeps and one byte more: the
// record's title ends on the same whole character as when the title was read whole.
TEST_F(InspectCheck, ALongTitleIsCutOnTheSameCharacterAsWhenReadWhole) {
    // The expectations put the cut after 499 bytes. In the first title é takes bytes 498 and 499,
    // is split by the cut and is dropped; in the second it takes bytes 497 and 498 and is kept
    // whole.
    const std::string Tail(3000, 'b');
    Feed.AddUpdate(std::string(498, 'a') + "\xC3\xA9" + Tail, 2, "9", {}, 1);
    Feed.AddUpdate(std::string(497, 'a') + "\xC3\xA9" + Tail, 2, "9", {}, 2);
    Feed.Serve();
    const TInspectRun Run = RunCheck(Dir, Feed.Port());
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    const Json Records = Run.Json()["records"];
    ASSERT_EQ(Records.size(), 2u);
    EXPECT_EQ(Records[0]["Title"], std::string(498, 'a'));
    EXPECT_EQ(Records[1]["Title"], std::string(497, 'a') + "\xC3\xA9");
}
