/*
 * Drives one TdsSession at a time through whole client exchanges and checks the decoded answers.
 * Each test calls Start to build a session over a read-only FeedDatabase on the fixture's feed,
 * then LogIn to send PRELOGIN and LOGIN7, then Ask or Exchange to feed one message at a chosen
 * clock time and collect what the session queued. Answers are unpacked from packets of PacketSize
 * bytes and scanned into tokens, rows, errors and return values, so assertions work on decoded
 * values. Faults come from the config given to Start or from a "fault:" app name at login, and
 * timed faults move only when a test calls OnTimer.
 */
#include "feed/TdsSession.h"
#include "feed/ByteReader.h"
#include "feed/FeedDatabase.h"

#include "FeedFixture.h"
#include "NotifierQueries.h"
#include "TdsRequests.h"
#include "TokenScanner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace zz {
namespace {

using namespace std::chrono_literals;
using test::IntArg;
using test::NTextArg;

// Message types for Exchange and Ask; LogIn sends PRELOGIN and LOGIN7 as the literals 0x12 and
// 0x10.
constexpr std::uint8_t Batch = 0x01;
constexpr std::uint8_t Rpc = 0x03;
constexpr std::uint8_t Attention = 0x06;

// The password Start configures; LogIn sends it whenever the given fields leave the password
// empty.
const std::string Password = "Qx7-vTr2#kLm9";

// Builds a Faults value in one expression: the lambda sets only the fields a case needs and the
// rest keep their defaults.
template <typename Setter> Faults MakeFaults(Setter Set) {
    Faults F;
    Set(F);
    return F;
}

// Login fields for the refused-login cases; Version defaults to a version the session acknowledges
// unchanged, so a case refuses only for the reason it names.
test::LoginFields LoginAs(std::string User, std::string Pass, std::string App = "",
                          std::string Database = "", std::uint32_t Version = 0x74000004) {
    test::LoginFields F;
    F.User = std::move(User);
    F.Password = std::move(Pass);
    F.AppName = std::move(App);
    F.Database = std::move(Database);
    F.TdsVersion = Version;
    return F;
}
// The updates query with an OS filter appended; against the fixture it returns the IDs 1 and
// 4294967297.
const std::string UpdatesXP = test::UpdatesQueryText + " AND (UOS.OSID IN (9,10)) ";

class SessionTest : public testing::Test {
protected:
    // Replaces any earlier session, so one test can run several connections in turn; each is
    // connection number 1, which the log test reads back as conn.
    void Start(Faults Defaults = {}, StatementLog* Log = nullptr) {
        Config = {"zarevazura", Password, std::move(Defaults)};
        Session = std::make_unique<TdsSession>(1, Reader.Handle(), Config, Log);
    }

    // Returns the session's queued output still in packets; an empty string means the session held
    // its answer back.
    std::string Exchange(std::uint8_t Type, const std::string& Payload,
                         TdsSession::Clock::time_point At) {
        Session->OnMessage({Type, Payload}, At);
        return Session->TakeOutput();
    }

    // Always sends at T0, and the unpacking checks every packet against PacketSize.
    test::Scanned Ask(std::uint8_t Type, const std::string& Payload) {
        return test::ScanTokens(test::Unpack(Exchange(Type, Payload, T0), PacketSize));
    }

    // Needs Start first; checks the size of the PRELOGIN answer before sending LOGIN7, and returns
    // the scanned LOGIN7 answer.
    test::Scanned LogIn(test::LoginFields Fields = {}) {
        if (Fields.Password.empty())
            Fields.Password = Password;
        EXPECT_EQ(test::Unpack(Exchange(0x12, test::PreloginPayload(), T0)).size(), 35u);
        return Ask(0x10, test::Login7Payload(Fields));
    }

    // Sorting makes the checks independent of row order; std::get throws if the chosen column
    // holds anything but an int64.
    std::vector<std::int64_t> IDs(const test::Scanned& S, std::size_t Column = 0) {
        std::vector<std::int64_t> Out;
        for (const Row& R : S.Rows)
            Out.push_back(std::get<std::int64_t>(R[Column]));
        std::sort(Out.begin(), Out.end());
        return Out;
    }

    // Only the last DONE-type token of a response may lack DONE_MORE.
    static void ExpectMoreOnAllButLast(const test::Scanned& S) {
        // The ASSERT leaves the helper on a response with no DONE, so the loop never runs on an
        // empty list.
        ASSERT_FALSE(S.Dones.empty());
        for (std::size_t I = 0; I < S.Dones.size(); ++I)
            EXPECT_EQ((S.Dones[I].Status & TdsDone::More) != 0, I + 1 < S.Dones.size()) << I;
    }

    test::FeedFixture Feed;
    // Declared after Feed because it opens Feed.Path(), and members are initialised in declaration
    // order.
    FeedDatabase Reader{Feed.Path(), FeedDatabase::Access::ReadOnly};
    SessionConfig Config;
    std::unique_ptr<TdsSession> Session;
    // A fixed clock reading passed with each message, so delays and deadlines are checked against
    // exact times rather than the real clock.
    const TdsSession::Clock::time_point T0 = TdsSession::Clock::time_point{} + 1h;
    // Ask checks answers against this size; a test that negotiates another size at login must set
    // it to match.
    std::size_t PacketSize = 4096;
};

TEST_F(SessionTest, LoginAnswersDatabaseCollationVersionAndPacketSize) {
    Start();
    const test::Scanned S = LogIn();
    EXPECT_EQ(S.Tokens, (std::vector<std::uint8_t>{0xE3, 0xE3, 0xAD, 0xE3, 0xFD}));
    EXPECT_EQ(S.EnvChanges.at(1), "zarevazura");
    EXPECT_EQ(S.EnvChanges.at(7), std::string("\x09\x04\xd0\x00\x34", 5));
    EXPECT_EQ(S.EnvChanges.at(4), "4096");
    EXPECT_EQ(S.LoginAckVersion, 0x74000004u);
    EXPECT_EQ(S.Dones.back().Status, 0);
    EXPECT_FALSE(Session->Closing());
}

TEST_F(SessionTest, LoginAcknowledgesTheVersionsItSpeaks) {
    // A version above 0x74000004 is answered with 0x74000004; each older version listed here is
    // echoed as asked.
    const std::pair<std::uint32_t, std::uint32_t> Cases[] = {
        {0x74000004, 0x74000004}, {0x75000000, 0x74000004}, {0x730B0003, 0x730B0003},
        {0x730A0003, 0x730A0003}, {0x72090002, 0x72090002},
    };
    for (const auto& [Asked, Answered] : Cases) {
        Start();
        test::LoginFields Fields;
        Fields.TdsVersion = Asked;
        EXPECT_EQ(LogIn(Fields).LoginAckVersion, Answered) << std::hex << Asked;
    }
}

TEST_F(SessionTest, RefusedLoginsGetAnErrorAndTheConnectionCloses) {
    // Each case must end with exactly one DONE carrying Error, no login acknowledgement and a
    // closing session; the unknown database reports its two errors in the listed order.
    const struct {
        const char* Name;
        test::LoginFields Fields;
        Faults Defaults;
        std::vector<std::int32_t> Errors;
    } Cases[] = {
        {"wrong password", LoginAs("zarevazura", "wrong"), {}, {18456}},
        {"wrong user", LoginAs("sa", Password), {}, {18456}},
        {"refuse-login",
         LoginAs("zarevazura", Password),
         MakeFaults([](Faults& F) { F.RefuseLogin = true; }),
         {18456}},
        {"refuse-login by app name",
         LoginAs("zarevazura", Password, "fault:refuse-login"),
         {},
         {18456}},
        {"bad fault list", LoginAs("zarevazura", Password, "fault:bogus=1"), {}, {18456}},
        {"TDS 7.1", LoginAs("zarevazura", Password, "", "", 0x71000001), {}, {18456}},
        {"unknown database", LoginAs("zarevazura", Password, "", "master"), {}, {4060, 18456}},
    };
    for (const auto& [Name, Fields, Defaults, Errors] : Cases) {
        Start(Defaults);
        const test::Scanned S = LogIn(Fields);
        std::vector<std::int32_t> Numbers;
        for (const auto& E : S.Errors)
            Numbers.push_back(E.Number);
        EXPECT_EQ(Numbers, Errors) << Name;
        EXPECT_FALSE(S.LoginAckVersion) << Name;
        ASSERT_EQ(S.Dones.size(), 1u) << Name;
        EXPECT_EQ(S.Dones[0].Status, TdsDone::Error) << Name;
        EXPECT_TRUE(Session->Closing()) << Name;
    }
    // The error message quotes the user name as sent.
    Start();
    EXPECT_EQ(LogIn(LoginAs("sa", "x")).Errors.at(0).Message, "Login failed for user 'sa'.");
}

TEST_F(SessionTest, SilentLoginNeverAnswers) {
    // The same fault set two ways: in the server defaults, and through the app name when the
    // defaults are empty.
    for (Faults Defaults : {MakeFaults([](Faults& F) { F.SilentLogin = true; }), Faults{}}) {
        Start(Defaults);
        test::LoginFields Login = LoginAs("zarevazura", Password);
        if (!Defaults.SilentLogin)
            Login.AppName = "fault:silent-login";
        Exchange(0x12, test::PreloginPayload(), T0);
        // Neither the login nor a later batch gets any answer, yet the session is not closing.
        EXPECT_EQ(Exchange(0x10, test::Login7Payload(Login), T0), "");
        EXPECT_EQ(Exchange(Batch, test::BatchPayload("SELECT 1"), T0), "");
        EXPECT_FALSE(Session->Closing());
    }
}

TEST_F(SessionTest, UnexpectedMessageTypesEndTheConnection) {
    // A fresh session for each case, so each throw happens in exactly the state it names.
    Start();
    EXPECT_THROW(Exchange(0x10, test::Login7Payload({}), T0), MalformedMessage)
        << "LOGIN7 before PRELOGIN";
    Start();
    Exchange(0x12, test::PreloginPayload(), T0);
    EXPECT_THROW(Exchange(0x01, test::BatchPayload("SELECT 1"), T0), MalformedMessage)
        << "a batch before the login";
    Start();
    LogIn();
    EXPECT_THROW(Exchange(0x12, test::PreloginPayload(), T0), MalformedMessage)
        << "a second PRELOGIN";
    Start();
    LogIn();
    EXPECT_THROW(Exchange(Batch, "\x03", T0), MalformedMessage) << "ALL_HEADERS cut short";
}

TEST_F(SessionTest, BatchesAnswerRowsErrorsAndBareDones) {
    Start();
    LogIn();
    const test::Scanned Rows = Ask(Batch, test::BatchPayload(UpdatesXP));
    // 4294967297 is 2^32 + 1, so it comes back whole only if the ID travels as 64 bits.
    EXPECT_EQ(IDs(Rows), (std::vector<std::int64_t>{1, 4294967297}));
    ASSERT_EQ(Rows.Dones.size(), 1u);
    EXPECT_EQ(Rows.Dones[0].Status, TdsDone::Count);
    EXPECT_EQ(Rows.Dones[0].Command, TdsDone::SelectCommand);
    EXPECT_EQ(Rows.Dones[0].RowCount, 2u);
    const auto& Columns = Rows.Metadata.at(0);
    EXPECT_EQ(Columns[0].Type, 0x26);
    EXPECT_EQ(Columns[0].MaxLength, 8);
    EXPECT_EQ(Columns[1].Type, 0xE7);
    EXPECT_EQ(Columns[1].MaxLength, 8000);
    EXPECT_EQ(Columns[2].MaxLength, 4);
    // The large ID is found by value because rows may arrive in any order.
    for (const Row& R : Rows.Rows)
        if (std::get<std::int64_t>(R[0]) == 4294967297) {
            EXPECT_EQ(std::get<std::string>(R[1]), test::FeedFixture::LongTitle);
            EXPECT_EQ(std::get<std::int64_t>(R[2]), 260);
        }

    const test::Scanned Missing = Ask(Batch, test::BatchPayload("SELECT * FROM nosuchtable"));
    ASSERT_EQ(Missing.Errors.size(), 1u);
    EXPECT_EQ(Missing.Errors[0].Number, 208);
    EXPECT_EQ(Missing.Errors[0].Class, 16);
    EXPECT_EQ(Missing.Dones.at(0).Status, TdsDone::Error);

    // SET statements are answered with a lone DONE and no status bits.
    const test::Scanned Sets = Ask(Batch, test::BatchPayload("set textsize 2147483647\nset "
                                                             "ansi_nulls on\n"));
    EXPECT_EQ(Sets.Tokens, std::vector<std::uint8_t>{0xFD});
    EXPECT_EQ(Sets.Dones[0].Status, 0);

    // One row from SELECT 1 plus the rows of tbl_OS make 12, and the first statement's DONE must
    // carry More.
    const test::Scanned Two = Ask(Batch, test::BatchPayload("SELECT 1; SELECT ID FROM tbl_OS"));
    ExpectMoreOnAllButLast(Two);
    EXPECT_EQ(Two.Rows.size(), 12u);
}

TEST_F(SessionTest, SetTextSizeCutsNVarCharMaxValuesForItsSessionOnly) {
    // 5000 letters then a four-byte UTF-8 character, which is a surrogate pair in UTF-16: 5002
    // units, or 10004 bytes.
    const std::string Long = std::string(5000, 'a') + "\xF0\x9F\x98\x80";
    Feed.Writer().AddVirus({Long, 2, test::LocalDay(0) + " 01:00:00", 100});
    const std::string Select = "SELECT Title FROM tbl_Viruses WHERE ID = 100";
    // The column stays declared as MAX (0xFFFF) whatever the text size; only the value sent
    // changes.
    auto TitleSent = [&] {
        const test::Scanned Answer = Ask(Batch, test::BatchPayload(Select));
        EXPECT_EQ(Answer.Metadata.at(0).at(0).MaxLength, 0xFFFF);
        return std::get<std::string>(Answer.Rows.at(0).at(0));
    };
    Start();
    LogIn();
    EXPECT_EQ(TitleSent(), Long);
    // Text size counts bytes: 1000 and 1001 both allow 500 units; 10004 holds all 5002 units;
    // 10002 would split the pair, so the cut stops at the 5000 letters; 0 lifts the cut.
    const struct {
        std::string Set;
        std::string Sent;
    } Cases[] = {
        {"set textsize 1000 ", std::string(500, 'a')},
        {"set textsize 1001", std::string(500, 'a')}, // whole UTF-16 units only
        {"SET TEXTSIZE 10004", Long},                 // the pair fits just
        {"set textsize 10002", std::string(5000, 'a')},
        {"set textsize 0", Long},
    };
    for (const auto& [Set, Sent] : Cases) {
        SCOPED_TRACE(Set);
        EXPECT_EQ(Ask(Batch, test::BatchPayload(Set)).Tokens, std::vector<std::uint8_t>{0xFD});
        EXPECT_EQ(TitleSent(), Sent);
    }
    // A small cut on the old session just before replacing it shows that the setting does not
    // carry over to the next one.
    Ask(Batch, test::BatchPayload("set textsize 20"));
    Start();
    LogIn();
    EXPECT_EQ(TitleSent(), Long) << "a new session sends values whole";
}

TEST_F(SessionTest, PreparedStatementsRoundTrip) {
    Start();
    LogIn();
    // Id 13 (logged as sp_prepexec) runs the query and returns the new handle as the only return
    // value; an in-proc DONE with More and Count precedes the closing DONEPROC.
    const test::Scanned First = Ask(
        Rpc,
        test::RpcById(13, {IntArg(std::nullopt, 1), NTextArg(std::nullopt), NTextArg(UpdatesXP)}));
    ExpectMoreOnAllButLast(First);
    EXPECT_EQ(IDs(First), (std::vector<std::int64_t>{1, 4294967297}));
    EXPECT_EQ(First.Tokens.back(), TdsDone::DoneProc);
    EXPECT_EQ(First.Dones[0].Token, TdsDone::DoneInProc);
    EXPECT_EQ(First.Dones[0].Status, TdsDone::More | TdsDone::Count);
    ASSERT_EQ(First.ReturnValues.size(), 1u);
    const std::int32_t Handle = *First.ReturnValues[0];

    // The handle runs the same by name and by id 12, and running it returns no new handle.
    for (const std::string& Execute :
         {test::RpcByName("sp_execute", {IntArg(Handle)}), test::RpcById(12, {IntArg(Handle)})}) {
        const test::Scanned Again = Ask(Rpc, Execute);
        ExpectMoreOnAllButLast(Again);
        EXPECT_EQ(IDs(Again), (std::vector<std::int64_t>{1, 4294967297}));
        EXPECT_TRUE(Again.ReturnValues.empty());
    }

    // Id 11 prepares the virus query and answers its column metadata without any rows; its handle
    // must differ from the first one.
    const test::Scanned Described =
        Ask(Rpc, test::RpcById(11, {IntArg(std::nullopt, 1), NTextArg(std::nullopt),
                                    NTextArg(test::VirusQueryText), IntArg(1)}));
    ExpectMoreOnAllButLast(Described);
    ASSERT_EQ(Described.Metadata.size(), 1u);
    EXPECT_EQ(Described.Metadata[0][0].Name, "Title");
    EXPECT_TRUE(Described.Rows.empty());
    const std::int32_t Second = *Described.ReturnValues.at(0);
    EXPECT_NE(Second, Handle);
    EXPECT_EQ(IDs(Ask(Rpc, test::RpcByName("sp_execute", {IntArg(Second)})), 2),
              (std::vector<std::int64_t>{1, 7}));

    // Id 15 frees the first handle and is answered with just two tokens; running the freed handle
    // then fails while the connection stays usable.
    const test::Scanned Unprepared = Ask(Rpc, test::RpcById(15, {IntArg(Handle)}));
    EXPECT_EQ(Unprepared.Tokens, (std::vector<std::uint8_t>{0x79, 0xFE}));
    const test::Scanned Gone = Ask(Rpc, test::RpcByName("sp_execute", {IntArg(Handle)}));
    EXPECT_EQ(Gone.Errors.at(0).Number, 8179);
    EXPECT_EQ(Gone.Dones.back().Status, TdsDone::Error);
}

// A client that prepares without ever unpreparing is refused once the connection holds 1,024
// statements, as a server out of memory refuses it; unpreparing one makes room again.
TEST_F(SessionTest, PreparedStatementsPerConnectionAreBounded) {
    Start();
    LogIn();
    const auto Prepare = [&] {
        return Ask(Rpc, test::RpcById(11, {IntArg(std::nullopt, 1), NTextArg(std::nullopt),
                                           NTextArg(test::VirusQueryText), IntArg(1)}));
    };
    std::int32_t First = 0;
    // Fills the connection to its bound while keeping the first handle to free later; the ASSERT
    // stops at the first refusal and reports its count.
    for (int Count = 0; Count < 1024; ++Count) {
        const test::Scanned Prepared = Prepare();
        ASSERT_TRUE(Prepared.Errors.empty()) << Count;
        if (Count == 0)
            First = *Prepared.ReturnValues.at(0);
    }
    const test::Scanned Refused = Prepare();
    EXPECT_EQ(Refused.Errors.at(0).Number, 701);
    EXPECT_TRUE(Refused.ReturnValues.empty());
    // Freeing any one handle is enough for the next prepare to succeed.
    Ask(Rpc, test::RpcById(15, {IntArg(First)}));
    EXPECT_TRUE(Prepare().Errors.empty());
}

TEST_F(SessionTest, RpcErrorsKeepTheConnectionUsable) {
    Start();
    LogIn();
    // A prepare that fails on a missing table still ends with a DONE carrying Error, and the calls
    // after it are answered normally.
    const test::Scanned Bad =
        Ask(Rpc, test::RpcById(13, {IntArg(std::nullopt, 1), NTextArg(std::nullopt),
                                    NTextArg("SELECT * FROM dbo.nosuch")}));
    ExpectMoreOnAllButLast(Bad);
    EXPECT_EQ(Bad.Errors.at(0).Number, 208);
    EXPECT_EQ(Bad.Dones.back().Status, TdsDone::Error);
    // An unknown procedure name, and id 10 without its statement argument, each get their own
    // error instead of ending the connection.
    EXPECT_EQ(Ask(Rpc, test::RpcByName("sp_who", {})).Errors.at(0).Number, 2812);
    EXPECT_EQ(Ask(Rpc, test::RpcById(10, {})).Errors.at(0).Number, 201);
    const test::Scanned Good =
        Ask(Rpc, test::RpcById(10, {test::NVarCharArg(test::VirusQueryText, "@statement")}));
    ExpectMoreOnAllButLast(Good);
    EXPECT_EQ(IDs(Good, 2), (std::vector<std::int64_t>{1, 7}));
}

TEST_F(SessionTest, ResponsesUseTheNegotiatedPacketSize) {
    Start();
    test::LoginFields Fields;
    // The client asks for 512-byte packets and the login confirms that size.
    Fields.PacketSize = 512;
    EXPECT_EQ(LogIn(Fields).EnvChanges.at(4), "512");
    PacketSize = 512;
    const test::Scanned S = Ask(Batch, test::BatchPayload(UpdatesXP)); // Unpack checks sizes
    EXPECT_EQ(S.Rows.size(), 2u);
}

TEST_F(SessionTest, AttentionDuringADelayAnswersInTwoMessages) {
    // Only virus queries are held, for a minute, so the attention arrives while the answer is
    // pending.
    Start(MakeFaults([](Faults& F) {
        F.DelayMs = 60000;
        F.FaultOn = FaultScope::Virus;
    }));
    LogIn();
    EXPECT_EQ(Exchange(Batch, test::BatchPayload(test::VirusQueryText), T0), "");
    // The held answer sets a deadline 60 s after the request.
    EXPECT_EQ(Session->Deadline(), T0 + 60s);
    // Attention at T0 + 1s answers the held request with a plain DONE in one message, then a
    // second message whose DONE sets one more status bit.
    const std::string Ack = Exchange(Attention, "", T0 + 1s);
    const std::string Done(13, '\0');
    std::string DoneAttn = Done;
    DoneAttn[0] = '\xfd', DoneAttn[1] = '\x20';
    std::string Expected = Done;
    Expected[0] = '\xfd';
    EXPECT_EQ(Ack, SplitIntoPackets(Expected, 4096, 52) + SplitIntoPackets(DoneAttn, 4096, 52));
    // Cancelling clears the deadline, and a timer past the old due time produces nothing.
    EXPECT_FALSE(Session->Deadline());
    Session->OnTimer(T0 + 61s);
    EXPECT_EQ(Session->TakeOutput(), "") << "nothing more for the cancelled request";

    EXPECT_EQ(IDs(Ask(Batch, test::BatchPayload(UpdatesXP))),
              (std::vector<std::int64_t>{1, 4294967297}))
        << "updates are not delayed with fault-on virus";
    // With nothing pending, attention is answered only with the second DONE.
    EXPECT_EQ(test::Unpack(Exchange(Attention, "", T0)), DoneAttn) << "idle: only the ack";
}

TEST_F(SessionTest, DelayedAnswersComeWhenDueAndRequestsWaitInLine) {
    // Each request is held 500 ms; the second arrives 1 ms after the first.
    Start(MakeFaults([](Faults& F) { F.DelayMs = 500; }));
    LogIn();
    EXPECT_EQ(Exchange(Batch, test::BatchPayload(test::VirusQueryText), T0), "");
    EXPECT_EQ(Exchange(Batch, test::BatchPayload("SELECT ID FROM tbl_OS WHERE ID = 3"), T0 + 1ms),
              "");
    // At 499 ms nothing is due; at 500 ms the first answer goes out, and the second is then due at
    // 1000 ms, its delay counted from when its turn came rather than from its arrival at 1 ms.
    Session->OnTimer(T0 + 499ms);
    EXPECT_EQ(Session->TakeOutput(), "");
    Session->OnTimer(T0 + 500ms);
    EXPECT_EQ(IDs(test::ScanTokens(test::Unpack(Session->TakeOutput())), 2),
              (std::vector<std::int64_t>{1, 7}));
    EXPECT_EQ(Session->Deadline(), T0 + 1000ms) << "the second waits its own delay";
    Session->OnTimer(T0 + 1000ms);
    EXPECT_EQ(IDs(test::ScanTokens(test::Unpack(Session->TakeOutput()))),
              std::vector<std::int64_t>{3});
}

TEST_F(SessionTest, DropAfterRowsCutsTheStreamAndCloses) {
    // Cuts the answer after one row.
    Start(MakeFaults([](Faults& F) { F.DropAfterRows = 1; }));
    LogIn();
    const std::string Out = Exchange(Batch, test::BatchPayload(test::VirusQueryText), T0);
    // Only the header of the one packet is skipped; its status byte stays zero because the message
    // never ends, and the rest is scanned as raw tokens.
    ASSERT_GE(Out.size(), 8u);
    EXPECT_EQ(Out[1], '\0') << "no end of message";
    const test::Scanned S = test::ScanTokens(Out.substr(8));
    EXPECT_EQ(S.Rows.size(), 1u);
    // No DONE follows the row, and the session closes.
    EXPECT_TRUE(S.Dones.empty());
    EXPECT_TRUE(Session->Closing());
}

TEST_F(SessionTest, ColumnFaultsApplyToTheChosenQueries) {
    Start(MakeFaults([](Faults& F) {
        F.NullColumn = "alert";
        F.WrongTypeColumn = "Title";
        F.FaultOn = FaultScope::Virus;
    }));
    LogIn();
    const test::Scanned Virus = Ask(Batch, test::BatchPayload(test::VirusQueryText));
    const auto& Columns = Virus.Metadata.at(0);
    EXPECT_EQ(Columns[0].Type, 0x26) << "Title as an integer";
    EXPECT_EQ(Columns[0].MaxLength, 4);
    EXPECT_TRUE(Columns[1].Nullable);
    // Every virus row carries 7 in its first column and NULL in its second.
    for (const Row& R : Virus.Rows) {
        EXPECT_EQ(std::get<std::int64_t>(R[0]), 7);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(R[1]));
    }
    const test::Scanned Updates = Ask(Batch, test::BatchPayload(UpdatesXP));
    EXPECT_EQ(Updates.Metadata.at(0)[1].Type, 0xE7) << "updates untouched";

    // Without a scope the fault reaches the updates query too: ID goes out as text holding
    // not-a-number.
    Start(MakeFaults([](Faults& F) { F.WrongTypeColumn = "ID"; }));
    LogIn();
    const test::Scanned Wrong = Ask(Batch, test::BatchPayload(UpdatesXP));
    EXPECT_EQ(Wrong.Metadata.at(0)[0].Type, 0xE7);
    EXPECT_EQ(std::get<std::string>(Wrong.Rows.at(0)[0]), "not-a-number");
}

TEST_F(SessionTest, AppNameFaultsReplaceTheServerFaults) {
    // The server default sets DropAfterRows to 0, yet the virus rows arrive whole, because an
    // app-name fault list replaces the defaults rather than adding to them.
    Start(MakeFaults([](Faults& F) { F.DropAfterRows = 0; }));
    test::LoginFields Fields;
    Fields.AppName = "fault:null-column=ID,fault-on=updates";
    LogIn(Fields);
    const test::Scanned Virus = Ask(Batch, test::BatchPayload(test::VirusQueryText));
    EXPECT_EQ(Virus.Rows.size(), 2u) << "no drop on this connection";
    const test::Scanned Updates = Ask(Batch, test::BatchPayload(UpdatesXP));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Updates.Rows.at(0)[0]));
}

TEST_F(SessionTest, TheLogHasOneLinePerStatement) {
    test::TempDir Dir;
    const std::string Path = Dir.File("feed.log");
    {
        // Scoped so the log object is destroyed before the file is read back.
        StatementLog Log(Path);
        Start({}, &Log);
        LogIn();
        Ask(Batch, test::BatchPayload(test::VirusQueryText));
        Ask(Rpc, test::RpcById(13, {IntArg(std::nullopt, 1), NTextArg(std::nullopt),
                                    NTextArg("SELECT * FROM nosuch")}));
        // Frees handle 1, the handle the failed prepare got, so the sp_execute after it fails.
        Ask(Rpc, test::RpcById(15, {IntArg(1)}));
        Ask(Rpc, test::RpcByName("sp_execute", {IntArg(1)}));
    }
    std::ifstream In(Path);
    std::vector<nlohmann::json> Lines;
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(nlohmann::json::parse(Line));
    // Three lines: the batch, the failed prepare with its handle and error, and the failed
    // execute; freeing the handle writes no line.
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_EQ(Lines[0]["conn"], 1);
    EXPECT_EQ(Lines[0]["kind"], "batch");
    EXPECT_EQ(Lines[0]["text"], test::VirusQueryText);
    EXPECT_EQ(Lines[0]["columns"], nlohmann::json({"ID", "Title", "Alert"}));
    EXPECT_EQ(Lines[0]["rows"], nlohmann::json({{1, "Worm A", 3}, {7, "Worm C", 4}}));
    EXPECT_TRUE(Lines[0]["time"].is_string());
    EXPECT_EQ(Lines[1]["kind"], "sp_prepexec");
    EXPECT_EQ(Lines[1]["handle"], 1);
    EXPECT_EQ(Lines[1]["error"]["number"], 208);
    EXPECT_EQ(Lines[2]["kind"], "sp_execute") << "sp_unprepare is not a statement";
    EXPECT_EQ(Lines[2]["error"]["number"], 8179);
}

} // namespace
} // namespace zz
