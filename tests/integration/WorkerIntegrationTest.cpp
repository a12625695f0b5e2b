// Real checks: CheckForAlerts and the retrieval worker against zozuzizu-feed through unixODBC
// and FreeTDS, with the completion message delivered by a real Qt event loop.
#include "alerts/AlertsQueue.h"
#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/CheckForAlerts.h"
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"
#include "platform/OdbcDriverUnloading.h"
#include "settings/SettingsRecords.h"
#include "shell/EventLog.h"

#include "EventRecorder.h"
#include "FeedProcess.h"
#include "MessageRecorder.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace zz;

namespace {

// The values one appended record must hold, in the record's own field widths, so the expected
// values show the cuts made when a value is stored.
struct TExpected {
    std::uint32_t ID;
    std::string Title;
    std::uint8_t Alert;
    std::uint8_t IsVirus;
};

// The two entries the recorder captures when a check cannot connect or cannot load its data. Tests
// compare the whole log with lists of these.
const TLogEntry ConnectError{2, "Cannot connect to Velantis server"};
const TLogEntry LoadError{2, "An error has occured while loading data from server"};

// One system bit, which yields the filter "UOS.OSID IN (9,10)" in the expected texts below, and
// the virus bit, so both queries are sent.
const TAlertOptions UpdatesAndViruses = OptionBit(aoWinXP) | OptionBit(aoWormsFixes);

// Used with a three-byte UTF-8 character, so a text's character count and byte count differ.
std::string Repeat(std::string_view Piece, std::size_t Times) {
    std::string Text;
    for (std::size_t i = 0; i < Times; ++i)
        Text += Piece;
    return Text;
}

// The records a check appended, as they must stand: every byte the system does not set is 0.
void ExpectRecords(const TAlertsQueue& Queue, std::size_t From,
                   const std::vector<TExpected>& Expected) {
    // The length must equal From plus the expected count, so records appended beyond the expected
    // ones fail too.
    ASSERT_EQ(Queue.Length(), From + Expected.size());
    for (std::size_t i = 0; i < Expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(From + i));
        // Want starts zeroed and gets only the title and these three fields. The memcmp below
        // therefore fails on any other byte the check set.
        TAlertItem Want{};
        SetTitle(Want, Expected[i].Title);
        Want.ID = Expected[i].ID;
        Want.Alert = Expected[i].Alert;
        Want.IsVirus = Expected[i].IsVirus;
        const TAlertItem& Got = Queue[From + i];
        EXPECT_EQ(Got.ID, Want.ID);
        // The titles are compared as text first, so a mismatch prints readable values before the
        // byte comparison.
        EXPECT_EQ(TitleOf(Got), TitleOf(Want));
        EXPECT_EQ(Got.Alert, Want.Alert);
        EXPECT_EQ(Got.IsVirus, Want.IsVirus);
        EXPECT_EQ(std::memcmp(&Got, &Want, sizeof Got), 0) << "other bytes differ";
    }
}

// The IDs a statement's answer carried, in the order sent.
std::vector<std::int64_t> AnsweredIDs(const nlohmann::json& Statement) {
    std::vector<std::int64_t> IDs;
    // The first value of each row the feed recorded as sent is taken as its ID.
    for (const auto& Row : Statement.at("rows"))
        IDs.push_back(Row.at(0).get<std::int64_t>());
    return IDs;
}

// The SQL text of each statement the feed received, in order, for comparison with the built
// queries.
std::vector<std::string> Texts(const std::vector<nlohmann::json>& Statements) {
    std::vector<std::string> Result;
    for (const auto& Statement : Statements)
        Result.push_back(Statement.at("text").get<std::string>());
    return Result;
}

// Registers FreeTDS for unixODBC in a configuration of this process's own, with Library as the
// driver and unixODBC told to unload it, and what it loaded, at each disconnect. unixODBC reads
// its configuration once per process: only for death tests.
void RegisterFreeTds(const QTemporaryDir& Config, const std::string& Library) {
    std::ofstream(Config.filePath("odbcinst.ini").toStdString())
        << "[FreeTDS]\nDriver=" << Library << "\nDontDLClose=0\n";
    // unixODBC then reads odbcinst.ini from this directory instead of the system's.
    setenv("ODBCSYSINI", Config.path().toUtf8().constData(), 1);
}

// Whether the driver or the TLS library it brings is mapped into this process.
bool DriverMapped() {
    // Each line of /proc/self/maps names a mapped file. A line naming either library means it is
    // still loaded.
    std::ifstream Maps("/proc/self/maps");
    std::string Line;
    while (std::getline(Maps, Line))
        if (Line.find("libtdsodbc") != std::string::npos ||
            Line.find("libgnutls") != std::string::npos)
            return true;
    return false;
}

class WorkerIntegrationTest : public testing::Test {
protected:
    void SetUp() override {
        if (DBServer != "127.0.0.1")
            GTEST_SKIP() << "the feed serves loopback only; DBServer is " << DBServer;
        // The queues and options are module-wide state shared with the check. Each test starts
        // with empty queues and both query kinds, and TearDown resets them again.
        AlertsQueue.SetLength(0);
        ResultQueue.SetLength(0);
        AlertOptions = UpdatesAndViruses;
        // The check reports to this window. OnChecked clears AnalyzeThread and quits the loop,
        // which lets RunCheck see both that a check started and that it ended.
        SetAlertsWindow(&Window);
        Window.OnChecked = [this] {
            AnalyzeThread = nullptr;
            Loop.quit();
        };
    }

    void TearDown() override {
        // Detaches the window and empties the shared queues and options before the next test.
        SetAlertsWindow(nullptr);
        AlertsQueue.SetLength(0);
        ResultQueue.SetLength(0);
        AlertOptions = 0;
    }

    // Starts a check and runs the event loop until its completion message has been handled.
    // The guard only keeps a lost message from hanging the run; it is far above any wait the
    // check can have (15 s login, 30 s query).
    void RunCheck(bool Manual) {
        // The count taken before the check lets the last assertion require exactly one new
        // message.
        const std::size_t Before = Window.Messages.size();
        CheckForAlerts(Manual);
        // A started check leaves AnalyzeThread set; it is reset to null only when the completion
        // message reaches OnChecked.
        ASSERT_NE(AnalyzeThread, nullptr) << "no check started";
        // The timer ends the loop with code 1 after five minutes, so an exec result of 0 means
        // OnChecked's quit ran.
        QTimer::singleShot(std::chrono::minutes(5), &Loop, [this] { Loop.exit(1); });
        ASSERT_EQ(Loop.exec(), 0) << "no completion message";
        ASSERT_EQ(Window.Messages.size(), Before + 1);
    }

    const TRecordedMessage& LastMessage() const { return Window.Messages.back(); }

    TFeedProcess Feed;
    TMessageRecorder Window;
    QEventLoop Loop;
    // Entries captured by Recorder while the fixture lives. Log is declared first, so it exists
    // when Recorder is built with a reference to it.
    std::vector<TLogEntry> Log;

private:
    TEventRecorder Recorder{Log};
};

using WorkerIntegrationDeathTest = WorkerIntegrationTest;

} // namespace

TEST_F(WorkerIntegrationTest, UpdatesThenVirusesInResultOrder) {
    Feed.AddUpdate("XP fix", 2, "9,10", {}, 11);
    Feed.AddUpdate("Home fix", 3, "9", {}, 12);
    // "Windows 98 fix" is for system 2, outside the chosen 9 and 10, and "Old XP fix" carries a
    // date. Both are expected to stay out of the queue.
    Feed.AddUpdate("Windows 98 fix", 1, "2", {}, 13);
    Feed.AddUpdate("Old XP fix", 4, "10", "2001-09-11 10:00:00", 14);
    Feed.AddVirus("Worm", 4, 21);
    Feed.AddVirus("Trojan", 1, 22);
    Feed.Serve();
    // Both texts are built before the check, from the same options and the still-empty queue, so
    // they must match what the check sends byte for byte.
    const std::string UpdatesSQL = BuildUpdatesSQL(AlertOptions, AlertsQueue);
    const std::string VirusSQL = BuildVirusSQL(AlertOptions, AlertsQueue);

    RunCheck(false);

    // Across these tests, the first value is 0 for an automatic check and 100 for a manual one.
    // The second value is 1 when records were added and 0 when none were.
    EXPECT_EQ(LastMessage(), (TRecordedMessage{0, 1}));
    EXPECT_TRUE(Log.empty());
    const auto Statements = Feed.Statements();
    ASSERT_EQ(Texts(Statements), (std::vector<std::string>{UpdatesSQL, VirusSQL}))
        << "each text sent unchanged, and nothing else";
    EXPECT_EQ(Statements[0].at("kind"), "sp_prepexec") << "prepared, then executed";
    // The expected records follow the order in which the feed recorded sending the IDs. The
    // check's append order is thus compared with what arrived.
    const std::map<std::int64_t, TExpected> Rows{{11, {11, "XP fix", 2, 0}},
                                                 {12, {12, "Home fix", 3, 0}},
                                                 {21, {21, "Worm", 4, 1}},
                                                 {22, {22, "Trojan", 1, 1}}};
    std::vector<TExpected> Expected;
    for (const auto& Statement : Statements)
        for (const std::int64_t ID : AnsweredIDs(Statement))
            Expected.push_back(Rows.at(ID));
    ASSERT_EQ(Expected.size(), 4u);
    ExpectRecords(ResultQueue, 0, Expected);
    // Both queues started empty, so each holds the same four records from position 0.
    ExpectRecords(AlertsQueue, 0, Expected);
}

TEST_F(WorkerIntegrationTest, OnlyTheVirusQueryWhenNoSystemIsChosen) {
    // With no system bit, the updates query is not sent at all. The virus text goes out without a
    // filter, since the queue is empty and there are no IDs to exclude.
    AlertOptions = OptionBit(aoWormsFixes);
    Feed.AddUpdate("XP fix", 2, "9,10", {}, 11);
    Feed.AddVirus("Worm", 4, 21);
    Feed.Serve();

    RunCheck(true);

    EXPECT_EQ(LastMessage(), (TRecordedMessage{100, 1}));
    EXPECT_EQ(Texts(Feed.Statements()), (std::vector<std::string>{std::string(VirusQuery)}));
    ExpectRecords(AlertsQueue, 0, {{21, "Worm", 4, 1}});
}

TEST_F(WorkerIntegrationTest, NoRowsLeaveTheQueueAsItWas) {
    // An already known record with Shown set. The byte comparison after the check proves it was
    // left untouched.
    TAlertItem Known{};
    SetTitle(Known, "known");
    Known.ID = 5;
    Known.Alert = 2;
    Known.Shown = 1;
    AlertsQueue.Append(Known);
    // The only update carries a date and is expected to bring no row. Both queries are still sent,
    // making 2 statements, and nothing is appended.
    Feed.AddUpdate("Yesterday's fix", 2, "9", "2001-09-11 10:00:00");
    Feed.Serve();

    RunCheck(true);

    EXPECT_EQ(LastMessage(), (TRecordedMessage{100, 0}));
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Feed.Statements().size(), 2u);
    EXPECT_TRUE(ResultQueue.Empty());
    ASSERT_EQ(AlertsQueue.Length(), 1u);
    EXPECT_EQ(std::memcmp(&AlertsQueue[0], &Known, sizeof Known), 0);
}

TEST_F(WorkerIntegrationTest, KnownIDsAreExcludedFromTheNextChecks) {
    Feed.AddUpdate("first fix", 2, "9", {}, 101);
    Feed.AddVirus("first worm", 3, 201);
    Feed.Serve();
    RunCheck(false);
    ExpectRecords(AlertsQueue, 0, {{101, "first fix", 2, 0}, {201, "first worm", 3, 1}});

    // Rows added after Serve must be seen by the next check on the same feed.
    Feed.AddUpdate("second fix", 1, "10", {}, 102);
    Feed.AddVirus("second worm", 4, 202);
    RunCheck(false);
    EXPECT_EQ(LastMessage(), (TRecordedMessage{0, 1}));
    ExpectRecords(AlertsQueue, 2, {{102, "second fix", 1, 0}, {202, "second worm", 4, 1}});

    RunCheck(false);
    EXPECT_EQ(LastMessage(), (TRecordedMessage{0, 0}));
    EXPECT_EQ(AlertsQueue.Length(), 4u);

    // Each check excludes the IDs queued so far: 101 and 201 after the first check, 101,102 and
    // 201,202 after the second. The third check finds nothing new, so its second message value is
    // 0 and the queue stays at 4.
    const std::string Updates(UpdatesQuery);
    const std::string Virus(VirusQuery);
    EXPECT_EQ(Texts(Feed.Statements()),
              (std::vector<std::string>{
                  Updates + " AND (UOS.OSID IN (9,10)) ",
                  Virus,
                  Updates + " AND (NOT (U.ID IN (101)))  AND (UOS.OSID IN (9,10)) ",
                  Virus + " AND (NOT (ID IN (201))) ",
                  Updates + " AND (NOT (U.ID IN (101,102)))  AND (UOS.OSID IN (9,10)) ",
                  Virus + " AND (NOT (ID IN (201,202))) ",
              }));
    EXPECT_TRUE(Log.empty());
}

TEST_F(WorkerIntegrationTest, ValuesAreCutToTheRecordFields) {
    const std::string Long = Repeat("a", 600);
    // 600 characters of three bytes each make 1800 bytes.
    const std::string Wide = Repeat("\xE6\x97\xA5", 600); // 600 characters, 1800 bytes
    Feed.AddUpdate("big alert", 260, "9", {}, 7);
    Feed.AddUpdate("big ID", 1, "9", {}, 4294967297);
    Feed.AddVirus(Long, 2, 8);
    Feed.AddVirus(Wide, 3, 9);
    Feed.Serve();

    RunCheck(false);

    EXPECT_TRUE(Log.empty());
    std::vector<TExpected> Expected;
    // Alert 260 is stored as 4 (260 - 256), and ID 4294967297 = 2^32 + 1 is stored as 1. The
    // 600-byte title keeps 499 bytes. The wide title keeps 166 whole characters, 498 bytes, since
    // a 167th would need 501.
    const std::map<std::int64_t, TExpected> Rows{{7, {7, "big alert", 4, 0}},
                                                 {4294967297, {1, "big ID", 1, 0}},
                                                 {8, {8, Repeat("a", 499), 2, 1}},
                                                 {9, {9, Repeat("\xE6\x97\xA5", 166), 3, 1}}};
    for (const auto& Statement : Feed.Statements())
        for (const std::int64_t ID : AnsweredIDs(Statement))
            Expected.push_back(Rows.at(ID));
    ASSERT_EQ(Expected.size(), 4u);
    ExpectRecords(AlertsQueue, 0, Expected);
}

TEST_F(WorkerIntegrationTest, AServerThatCannotBeReachedIsAConnectError) {
    const struct {
        const char* Name;
        QStringList Options;
    } Cases[] = {
        {"login refused", {"--refuse-login"}},
        {"wrong password", {"--password", "not-the-password"}},
        {"nothing listening", {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFeedProcess Server;
        Server.AddUpdate("XP fix", 2, "9", {}, 11);
        // With no options nothing is served, and TDSPORT sends FreeTDS to a port with no listener.
        if (Case.Options.isEmpty())
            setenv("TDSPORT", std::to_string(ClosedPort()).c_str(), 1);
        else
            Server.Serve(Case.Options);
        // The fixture's log lasts the whole test, so it is emptied for each case.
        Log.clear();

        RunCheck(true);

        // Each way of failing to connect must log exactly one ConnectError, append nothing and
        // send no statement.
        EXPECT_EQ(LastMessage(), (TRecordedMessage{100, 0}));
        EXPECT_EQ(Log, std::vector<TLogEntry>{ConnectError});
        EXPECT_TRUE(ResultQueue.Empty());
        EXPECT_TRUE(AlertsQueue.Empty());
        EXPECT_TRUE(Server.Statements().empty());
    }
}

TEST_F(WorkerIntegrationTest, ABrokenUpdatesQueryKeepsTheRowsReadAndSkipsTheRest) {
    for (std::int64_t ID = 11; ID <= 14; ++ID)
        Feed.AddUpdate("fix " + std::to_string(ID), 2, "9", {}, ID);
    Feed.AddVirus("Worm", 4, 21);
    // The feed drops the connection after 2 rows of the updates query only. The two rows read stay
    // queued, the virus query is never sent, and one LoadError is logged.
    Feed.Serve({"--drop-after-rows", "2", "--fault-on", "updates"});

    RunCheck(false);

    // The second value is still 1, because records were added before the failure.
    EXPECT_EQ(LastMessage(), (TRecordedMessage{0, 1}));
    EXPECT_EQ(Log, std::vector<TLogEntry>{LoadError});
    const auto Statements = Feed.Statements();
    ASSERT_EQ(Statements.size(), 1u) << "the virus query is not sent";
    // Which two of the four IDs arrived is taken from the feed's record, not assumed.
    const std::vector<std::int64_t> Sent = AnsweredIDs(Statements[0]);
    ASSERT_EQ(Sent.size(), 2u);
    ExpectRecords(AlertsQueue, 0,
                  {{std::uint32_t(Sent[0]), "fix " + std::to_string(Sent[0]), 2, 0},
                   {std::uint32_t(Sent[1]), "fix " + std::to_string(Sent[1]), 2, 0}});
}

TEST_F(WorkerIntegrationTest, BadValuesInTheVirusQueryKeepTheUpdates) {
    const struct {
        const char* Name;
        QStringList Options;
    } Cases[] = {
        {"NULL Alert", {"--null-column", "Alert"}},
        {"NULL Title", {"--null-column", "Title"}},
        {"NULL ID", {"--null-column", "ID"}},
        {"ID not a number", {"--wrong-type-column", "ID"}},
        {"Alert not a number", {"--wrong-type-column", "Alert"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFeedProcess Server;
        Server.AddUpdate("XP fix", 2, "9", {}, 11);
        Server.AddVirus("Worm", 4, 21);
        Server.AddVirus("Trojan", 3, 22);
        // Each fault hits only the virus query. The update row stays queued and one LoadError is
        // logged, but no virus row is kept, not even the valid one.
        Server.Serve(QStringList{"--fault-on", "virus"} + Case.Options);
        // The fixture empties the queue once per test, so each case empties it again itself.
        AlertsQueue.SetLength(0);
        Log.clear();

        RunCheck(false);

        EXPECT_EQ(LastMessage(), (TRecordedMessage{0, 1}));
        EXPECT_EQ(Log, std::vector<TLogEntry>{LoadError});
        ExpectRecords(AlertsQueue, 0, {{11, "XP fix", 2, 0}});
    }
}

TEST_F(WorkerIntegrationTest, BadValuesInTheUpdatesQueryEndTheCheck) {
    Feed.AddUpdate("XP fix", 2, "9", {}, 11);
    Feed.AddVirus("Worm", 4, 21);
    // A NULL Title in the updates answer ends the check before the virus query: one statement, an
    // empty queue and one LoadError.
    Feed.Serve({"--null-column", "Title", "--fault-on", "updates"});

    RunCheck(true);

    EXPECT_EQ(LastMessage(), (TRecordedMessage{100, 0}));
    EXPECT_EQ(Log, std::vector<TLogEntry>{LoadError});
    EXPECT_TRUE(AlertsQueue.Empty());
    EXPECT_EQ(Feed.Statements().size(), 1u);
}

TEST_F(WorkerIntegrationTest, ATitleSentAsANumberIsReadAsItsText) {
    Feed.AddVirus("Worm", 4, 21);
    Feed.Serve({"--wrong-type-column", "Title"});
    AlertOptions = OptionBit(aoWormsFixes);

    RunCheck(false);

    EXPECT_TRUE(Log.empty());
    // The numeric Title is stored as the text it converts to, and nothing is logged.
    ExpectRecords(AlertsQueue, 0, {{21, "7", 4, 1}});
}

// Waits out the real 30 s query time-out.
TEST_F(WorkerIntegrationTest, SlowQueryTimesOutAfterTheUpdatesWereRead) {
    Feed.AddUpdate("XP fix", 2, "9", {}, 11);
    Feed.AddVirus("Worm", 4, 21);
    // The 40 s delay exceeds the 30 s query time-out, and it hits only the virus query. The update
    // already read stays queued, so the second value is 1.
    Feed.Serve({"--delay-ms", "40000", "--fault-on", "virus"});

    RunCheck(true);

    EXPECT_EQ(LastMessage(), (TRecordedMessage{100, 1}));
    EXPECT_EQ(Log, std::vector<TLogEntry>{LoadError});
    ExpectRecords(AlertsQueue, 0, {{11, "XP fix", 2, 0}});
}

// Waits out the real 15 s login time-out.
TEST_F(WorkerIntegrationTest, SilentServerTimesOutTheLogin) {
    Feed.AddUpdate("XP fix", 2, "9", {}, 11);
    // The feed never answers the login, so after the 15 s login time-out the check logs a
    // ConnectError and appends nothing.
    Feed.Serve({"--silent-login"});

    RunCheck(false);

    EXPECT_EQ(LastMessage(), (TRecordedMessage{0, 0}));
    EXPECT_EQ(Log, std::vector<TLogEntry>{ConnectError});
    EXPECT_TRUE(AlertsQueue.Empty());
}

// With the notifier's copy of the system's driver list, each check loads the driver afresh,
// reads as before and leaves it unloaded.
TEST_F(WorkerIntegrationDeathTest, EachCheckLoadsAgainTheDriverUnloadedAfterTheLast) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes a system odbcinst.ini naming the driver by bare library name and unsets
    // ODBCSYSINI; it exits with 2 if LetFreeTdsUnload fails. After each of two checks the driver
    // must be unmapped and the rows read. The printed line shows each flag, so a failing child
    // reveals which one failed.
    EXPECT_EXIT(
        {
            const QTemporaryDir System;
            const QTemporaryDir Runtime;
            std::ofstream(System.filePath("odbcinst.ini").toStdString())
                << "[FreeTDS]\nDriver=libtdsodbc.so\n";
            ::unsetenv("ODBCSYSINI");
            if (!LetFreeTdsUnload(System.path().toStdString(), Runtime.path().toStdString()))
                std::exit(2);
            Feed.AddUpdate("first fix", 2, "9", {}, 101);
            Feed.Serve();
            RunCheck(false);
            const bool FirstUnloaded = !DriverMapped();
            const bool FirstRead = AlertsQueue.Length() == 1 && AlertsQueue[0].ID == 101;
            Feed.AddUpdate("second fix", 1, "10", {}, 102);
            Feed.AddVirus("Worm", 4, 201);
            RunCheck(true);
            const bool SecondUnloaded = !DriverMapped();
            const bool SecondRead = AlertsQueue.Length() == 3 && AlertsQueue[1].ID == 102 &&
                                    AlertsQueue[2].ID == 201 && AlertsQueue[2].IsVirus == 1 &&
                                    LastMessage() == (TRecordedMessage{100, 1});
            std::fprintf(stderr, "unloaded %d %d, read %d %d, log entries %zu\n", FirstUnloaded,
                         SecondUnloaded, FirstRead, SecondRead, Log.size());
            std::exit(
                FirstUnloaded && SecondUnloaded && FirstRead && SecondRead && Log.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "unloaded 1 1, read 1 1, log entries 0");
}

// A driver that cannot be loaded is a connection that cannot be opened, also for the next check.
TEST_F(WorkerIntegrationDeathTest, ADriverThatCannotBeLoadedIsAConnectError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The registered library path does not exist. The manual check and then the automatic one must
    // each log one ConnectError, and no statement may reach the feed.
    EXPECT_EXIT(
        {
            const QTemporaryDir Config;
            RegisterFreeTds(Config, Config.filePath("missing/libtdsodbc.so").toStdString());
            Feed.AddUpdate("XP fix", 2, "9", {}, 11);
            Feed.Serve();
            RunCheck(true);
            const bool FirstLogged = LastMessage() == (TRecordedMessage{100, 0}) &&
                                     Log == std::vector<TLogEntry>{ConnectError};
            RunCheck(false);
            const bool SecondLogged = LastMessage() == (TRecordedMessage{0, 0}) &&
                                      Log == (std::vector<TLogEntry>{ConnectError, ConnectError});
            const bool Nothing = AlertsQueue.Empty() && Feed.Statements().empty();
            std::fprintf(stderr, "logged %d %d, nothing read %d\n", FirstLogged, SecondLogged,
                         Nothing);
            std::exit(FirstLogged && SecondLogged && Nothing ? 0 : 1);
        },
        testing::ExitedWithCode(0), "logged 1 1, nothing read 1");
}
