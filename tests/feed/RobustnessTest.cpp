// Broken clients end only their own connection; the server keeps serving the others.
#include "RawTdsClient.h"
#include "ServerFixture.h"
#include "TokenScanner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace zz {
namespace {

// Packet type of every SQL batch these tests send.
constexpr std::uint8_t Batch = 0x01;

// Default login fields, with only the feed's password set.
test::LoginFields Login() {
    test::LoginFields Fields;
    Fields.Password = test::FeedPassword;
    return Fields;
}

// Sends one batch and counts the rows of its answer; a closed connection yields 0, which fails the
// callers' row checks instead of throwing.
std::size_t RowsOf(test::RawTdsClient& Client, const std::string& Sql) {
    Client.SendMessage(Batch, test::BatchPayload(Sql));
    const auto Answer = Client.ReadMessage();
    if (!Answer)
        return 0;
    return test::ScanTokens(*Answer).Rows.size();
}

// A logged-in client that must still be served after each broken one.
class RobustnessTest : public testing::Test {
protected:
    // The witness logs in before any broken client connects, so later checks show that an existing
    // session survives.
    void SetUp() override { ASSERT_TRUE(Witness.Login(Login())); }

    // 3,000 old rows with 2,000-character titles: about 12 MB of answer to "SELECT ID, Title".
    void AddLongRows() {
        // Writes through the fixture's own writer handle: the recursive CTE counts from 1 to 3000,
        // and printf('%.*c', 2000, 'L') repeats L 2000 times in each title.
        ASSERT_EQ(
            sqlite3_exec(Server.Data().Writer().Handle(),
                         "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE "
                         "I < 3000) INSERT INTO tbl_Updates (Title, Alert, DateAdded) SELECT "
                         "printf('%.*c', 2000, 'L'), 2, '2001-01-01 12:00:00' FROM N",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
    }

    // Checks both the long-lived witness and a brand-new connection; each must get the same 2
    // rows.
    void ExpectStillServing() {
        EXPECT_EQ(RowsOf(Witness, test::NotifierUpdatesQuery()), 2u);
        test::RawTdsClient Fresh(Server.Port());
        ASSERT_TRUE(Fresh.Login(Login()));
        EXPECT_EQ(RowsOf(Fresh, test::NotifierUpdatesQuery()), 2u);
    }

    // Declared before Witness, so the server is running when Witness connects and is destroyed
    // only after Witness.
    test::ServerFixture Server{{"--delay-ms", "60000", "--fault-on", "virus"}};
    test::RawTdsClient Witness{Server.Port()};
};

TEST_F(RobustnessTest, MalformedInputClosesThatConnection) {
    std::string HugeMessage;
    // Each header gives a length of 7f ff, 32767 = 8 + 32759 bytes, with status 0, so no packet
    // ends the message: 130 × 32767 = 4,259,710 bytes.
    for (int I = 0; I < 130; ++I) // 4.2 MB of packets, none of them the last
        HugeMessage += std::string("\x01\x00\x7f\xff\x00\x00\x01\x00", 8) + std::string(32759, 'x');
    // Claims a length of ff ff, 65535 bytes, with the last-packet bit set, yet only 100 body bytes
    // follow.
    const std::string Header = std::string("\x01\x01\xff\xff\x00\x00\x01\x00", 8);
    std::string BadLogin = test::Login7Payload(Login());
    // A valid LOGIN7 payload with the byte at offset 40 replaced; it is sent only after a proper
    // PRELOGIN exchange.
    BadLogin[40] = '\xf0';
    const struct {
        const char* Name;
        std::string Bytes;
        bool AfterLogin;
    } Cases[] = {
        {"garbage", "GET / HTTP/1.1\r\nHost: feed\r\n\r\n", false},
        {"huge length", Header + std::string(100, 'x'), false},
        {"TDS 5.0 login", test::Packets(0x02, std::string(600, '\0')), false},
        {"LOGIN7 text outside the message", test::PreloginPayload(), false},
        {"unreadable RPC parameter", test::Packets(0x03, test::RpcById(10, {{"", 0, "\xf1"}})),
         true},
        {"message over the cap", HugeMessage, true},
        {"transaction manager request", test::Packets(0x0E, test::AllHeaders()), true},
    };
    // Each case uses its own connection, and after each one both the witness and a fresh client
    // must still get answers.
    for (const auto& [Name, Bytes, AfterLogin] : Cases) {
        test::RawTdsClient Client(Server.Port());
        if (AfterLogin) {
            ASSERT_TRUE(Client.Login(Login())) << Name;
            Client.Send(Bytes);
        } else if (std::string(Name) == "LOGIN7 text outside the message") {
            Client.SendMessage(0x12, test::PreloginPayload());
            ASSERT_TRUE(Client.ReadMessage());
            Client.SendMessage(0x10, BadLogin);
        } else {
            Client.Send(Bytes);
        }
        EXPECT_TRUE(Client.ServerCloses()) << Name;
        ExpectStillServing();
    }
}

TEST_F(RobustnessTest, ClientsThatVanishDoNotHurtTheServer) {
    {
        test::RawTdsClient Truncated(Server.Port());
        // Sends three bytes of an 8-byte header; the client then leaves as the block ends.
        Truncated.Send(std::string("\x12\x01\x00", 3));
    }
    {
        test::RawTdsClient HalfMessage(Server.Port());
        ASSERT_TRUE(HalfMessage.Login(Login()));
        // Sends the first 20 bytes of a batch packet; the rest never comes.
        HalfMessage.Send(test::Packets(Batch, test::BatchPayload("SELECT 1")).substr(0, 20));
    }
    ASSERT_NO_FATAL_FAILURE(AddLongRows());
    {
        test::RawTdsClient Reader(Server.Port());
        ASSERT_TRUE(Reader.Login(Login()));
        Reader.SendMessage(Batch, test::BatchPayload("SELECT ID, Title FROM tbl_Updates"));
        Reader.Abort(); // gone while about 12 MB of rows are on their way
    }
    ExpectStillServing();
}

TEST_F(RobustnessTest, AClientThatReadsLateGetsEveryAnswer) {
    ASSERT_NO_FATAL_FAILURE(AddLongRows());
    test::RawTdsClient Client(Server.Port());
    ASSERT_TRUE(Client.Login(Login()));
    constexpr int Requests = 4; // 12 MB each: more than the server holds for one client
    for (int I = 0; I < Requests; ++I)
        Client.SendMessage(Batch, test::BatchPayload("SELECT ID, Title FROM tbl_Updates"));
    // Runs while the four answers wait unread, showing that one slow reader does not hold up other
    // clients.
    ExpectStillServing();
    for (int I = 0; I < Requests; ++I) {
        const auto Answer = Client.ReadMessage();
        ASSERT_TRUE(Answer) << I;
        // Every answer arrives whole and in order: the 3000 added rows plus the 5 already in the
        // table.
        EXPECT_EQ(test::ScanTokens(*Answer).Rows.size(), 3005u) << I;
    }
}

TEST_F(RobustnessTest, AttentionWhileAQueryWaitsGetsTheTwoMessageAnswer) {
    test::RawTdsClient Client(Server.Port());
    ASSERT_TRUE(Client.Login(Login()));
    Client.SendMessage(Batch, test::BatchPayload(test::NotifierVirusQuery()));
    // An 8-byte packet that is only a header, with length 8 and the last-packet bit set, sent
    // while the batch is still waiting.
    Client.Send(std::string("\x06\x01\x00\x08\x00\x00\x01\x00", 8));
    std::string Done(13, '\0');
    Done[0] = '\xfd';
    std::string DoneAttention = Done;
    DoneAttention[1] = '\x20';
    // Two answers are expected: first a 13-byte message starting 0xfd with a zero status, then the
    // same message with 0x20 in its status byte.
    EXPECT_EQ(Client.ReadMessage(), Done);
    EXPECT_EQ(Client.ReadMessage(), DoneAttention);
    EXPECT_EQ(RowsOf(Client, test::NotifierUpdatesQuery()), 2u) << "the connection goes on";
    Client.Send(std::string("\x06\x01\x00\x08\x00\x00\x01\x00", 8));
    EXPECT_EQ(Client.ReadMessage(), DoneAttention) << "nothing pending: only the ack";
    ExpectStillServing();
}

TEST_F(RobustnessTest, TwoHundredClientsAtOnce) {
    constexpr int Clients = 200;
    std::vector<std::unique_ptr<test::RawTdsClient>> All;
    // Every phase runs for all 200 clients before the next one starts, so all the connections are
    // open and mid-login together.
    for (int I = 0; I < Clients; ++I)
        All.push_back(std::make_unique<test::RawTdsClient>(Server.Port()));
    for (auto& C : All)
        C->SendMessage(0x12, test::PreloginPayload());
    for (auto& C : All)
        ASSERT_TRUE(C->ReadMessage());
    for (auto& C : All)
        C->SendMessage(0x10, test::Login7Payload(Login()));
    for (auto& C : All)
        ASSERT_TRUE(test::ScanTokens(*C->ReadMessage()).LoginAckVersion);
    for (auto& C : All)
        C->SendMessage(Batch, test::BatchPayload(test::NotifierUpdatesQuery()));
    int Answered = 0;
    for (auto& C : All) {
        const auto Answer = C->ReadMessage();
        // A missing or short answer adds 0 rather than stopping the loop, so the count shows how
        // many clients were served.
        Answered += Answer && test::ScanTokens(*Answer).Rows.size() == 2;
    }
    EXPECT_EQ(Answered, Clients);
    ExpectStillServing();
}

// The CPU time the process has used so far, in clock ticks.
long CpuTicks(pid_t Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Text((std::istreambuf_iterator<char>(Stat)), {});
    // The command name sits in parentheses and may itself contain spaces or ')', so parsing starts
    // after the last ')'; skipping ") " makes the first field read field 3, the state.
    std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
    std::string Field;
    long User = 0, System = 0;
    for (int Index = 3; Index <= 15 && Fields >> Field; ++Index) {
        // Fields 14 and 15 are user time and system time, in clock ticks.
        if (Index == 14)
            User = std::stol(Field);
        if (Index == 15)
            System = std::stol(Field);
    }
    return User + System;
}

// Out of descriptors, the server neither spins on the clients it cannot take nor loses them:
// they are served once a connection ends.
TEST(FeedServerTest, OutOfDescriptorsItWaitsForOneInsteadOfSpinning) {
    rlimit Before{};
    ::getrlimit(RLIMIT_NOFILE, &Before);
    // Only the soft limit drops, to 24, while the server starts; the child inherits it, and the
    // test process gets its own limit back right after.
    rlimit Few = Before;
    Few.rlim_cur = 24;
    ::setrlimit(RLIMIT_NOFILE, &Few);
    test::ServerFixture Server;
    ::setrlimit(RLIMIT_NOFILE, &Before);

    std::vector<std::unique_ptr<test::RawTdsClient>> Clients;
    // Opens 30 connections, more than a limit of 24 descriptors allows.
    for (int Index = 0; Index < 30; ++Index)
        Clients.push_back(std::make_unique<test::RawTdsClient>(Server.Port()));
    // The later clients wait in the listener's queue; the server has nothing else to do.
    const long Start = CpuTicks(Server.Process().Id());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Allows fewer than 20 ticks of CPU during a one-second wait.
    EXPECT_LT(CpuTicks(Server.Process().Id()) - Start, 20) << "the server spun";

    // As connections end, the waiting clients are taken in turn, the last one too.
    for (int Index = 0; Index < 20; ++Index)
        Clients[static_cast<std::size_t>(Index)].reset();
    // The last client was queued while descriptors ran out; closing 20 earlier connections must
    // let the server take it.
    ASSERT_TRUE(Clients.back()->Login(Login()));
    EXPECT_EQ(RowsOf(*Clients.back(), test::NotifierUpdatesQuery()), 2u);
}

TEST(FeedServerTest, SigtermEndsTheServerCleanly) {
    test::ServerFixture Server;
    test::RawTdsClient Client(Server.Port());
    ASSERT_TRUE(Client.Login(Login()));
    // Exit status 0: a SIGTERM that killed the process would give 128 + 15 = 143 instead.
    EXPECT_EQ(Server.Process().Stop(), 0);
    // The client's connection must also be closed rather than left hanging.
    EXPECT_TRUE(Client.ServerCloses());
}

} // namespace
} // namespace zz
