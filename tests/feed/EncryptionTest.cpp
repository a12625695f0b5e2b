// The encrypted login: what crosses the wire with each client in each mode, the refusal of a
// client that cannot encrypt where the server requires it, and TLS input that breaks the rules;
// the notifier's check when it requires encryption or checks the server's certificate.
#include "InProcessCheck.h"
#include "RawTdsClient.h"
#include "RecordingRelay.h"
#include "ServerFixture.h"
#include "TlsTestKit.h"
#include "TokenScanner.h"

#include "feed/TdsLogin.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zz {
namespace {

constexpr std::uint8_t Batch = 0x01;
constexpr std::uint8_t Login7Type = 0x10;
constexpr std::uint8_t PreloginType = 0x12;
constexpr char VirusTable[] = "tbl_Viruses";

// One certificate and key shared by every test in the process, made on first use.
test::TestCertificate& Certificate() {
    static test::TestCertificate Made;
    return Made;
}

// Serve options that use that certificate, with Mode either "login" or "full".
std::vector<std::string> TlsOptions(const std::string& Mode) {
    return {"--tls-cert", Certificate().Cert, "--tls-key", Certificate().Key, "--tls", Mode};
}

test::LoginFields Login() {
    test::LoginFields Fields;
    Fields.Password = test::FeedPassword;
    return Fields;
}

// A client's run: whether it got today's virus row, and what it said otherwise.
struct ClientRun {
    bool GotRows = false;
    std::string Said;
};

// tsql speaks TDS 7.4 to the port, runs the query from stdin and quits; "Worm C" in its output
// counts as getting the row.
ClientRun Tsql(int Port) {
    const auto Result =
        test::RunProgram({"tsql", "-H", "127.0.0.1", "-p", std::to_string(Port), "-U", "zarevazura",
                          "-P", test::FeedPassword, "-D", "zarevazura"},
                         "SELECT Title FROM tbl_Viruses\ngo\nquit\n", {{"TDSVER", "7.4"}});
    return {Result.Out.find("Worm C") != std::string::npos, Result.Out + Result.Err};
}

// The notifier's own check, through zozuzizu-inspect and the notifier's connection string.
ClientRun NotifierCheck(int Port) {
    // A throwaway settings directory, with a Temp folder and a settings.ini that turns on two
    // alert options; TDSPORT sends the check to Port.
    test::TempDir Dir;
    std::filesystem::create_directory(Dir.File("Temp"));
    std::ofstream(Dir.File("settings.ini")) << "[Alerts]\naoWinXP=1\naoWormsFixes=1\n";
    const auto Result = test::RunProgram({ZZ_INSPECT_EXE, "check", "--dir", Dir.File("")}, "",
                                         {{"TDSPORT", std::to_string(Port)}});
    const auto Output = nlohmann::json::parse(Result.Out, nullptr, false);
    // Unparsable output counts as failure; otherwise the run must report no events and name "Worm
    // C".
    const bool Found = !Output.is_discarded() && Output["events"].empty() &&
                       Result.Out.find("Worm C") != std::string::npos;
    return {Found, Result.Out + Result.Err};
}

ClientRun Tedious(int Port, bool Encrypt) {
    // A failed install comes back as "no tedious: ...", and callers treat that text as a reason to
    // skip, not to fail.
    if (const auto Error = test::InstallTedious())
        return {false, "no tedious: " + *Error};
    const auto Result = test::RunProgram(
        {"node", ZZ_FEED_TEST_DIR "/tedious_login.js", std::to_string(Port), test::FeedPassword,
         Encrypt ? "true" : "false", "SELECT Title FROM tbl_Viruses"},
        "", {{"NODE_PATH", std::string(ZZ_FEED_NPM_DIR) + "/node_modules"}});
    const auto Output = nlohmann::json::parse(Result.Out, nullptr, false);
    // Success is a JSON object whose "rows" count is above zero.
    return {!Output.is_discarded() && Output.value("rows", 0) > 0, Result.Out + Result.Err};
}

bool Contains(const std::string& Haystack, const std::string& Needle) {
    return Haystack.find(Needle) != std::string::npos;
}

// The built-in password as LOGIN7 scrambles it, in UTF-16 or as it is.
bool CarriesThePassword(const std::string& Wire) {
    // Checked in three forms: scrambled as LOGIN7 carries it, plain UTF-16, and the raw bytes.
    return Contains(Wire, test::Scramble(test::FeedPassword)) ||
           Contains(Wire, test::Ucs2(test::FeedPassword)) || Contains(Wire, test::FeedPassword);
}

// One client against one TLS mode, and whether its query text should show on the wire.
struct WireCase {
    std::string Client;
    std::function<ClientRun(int Port)> Run;
    std::string Mode;
    bool QueriesInTheClear; // login-only TLS: the session after the login is not encrypted
};

TEST(EncryptionTest, ThePasswordNeverCrossesTheWireWhenTheServerCanEncrypt) {
    const std::vector<WireCase> Cases{
        {"the notifier's check", NotifierCheck, "login", true},
        {"the notifier's check", NotifierCheck, "full", false},
        {"tsql", Tsql, "login", true},
        {"tsql", Tsql, "full", false},
        // tedious encrypts either the whole session or nothing.
        {"tedious", [](int Port) { return Tedious(Port, true); }, "login", false},
        {"tedious", [](int Port) { return Tedious(Port, true); }, "full", false},
    };
    // Each case gets its own server and a relay that records both directions; the client only ever
    // talks to the relay.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Client + " against --tls " + Case.Mode);
        test::ServerFixture Server(TlsOptions(Case.Mode));
        test::RecordingRelay Relay(Server.Port());
        const ClientRun Run = Case.Run(Relay.Port());
        // GTEST_SKIP ends the whole test, not just this case; the tedious cases come last, so the
        // others have already run.
        if (Contains(Run.Said, "no tedious"))
            GTEST_SKIP() << Run.Said;
        ASSERT_TRUE(Run.GotRows) << Run.Said;
        const std::string Wire = Relay.Recorded();
        EXPECT_FALSE(CarriesThePassword(Wire));
        // The table name in UTF-16 on the wire shows that the query batch crossed unencrypted.
        EXPECT_EQ(Contains(Wire, test::Ucs2(VirusTable)), Case.QueriesInTheClear);
    }
}

// The notifier's check of today's viruses with its connection protected as a build can choose.
struct ProtectedCheck {
    TTdsEncryption Encryption;
    std::string CaFile;
};

struct CheckRun {
    bool GotRows = false;
    std::vector<std::string> Logged;
};

// GotRows is true when the check returned any record; Logged holds the lines it logged.
CheckRun ProtectedNotifierCheck(int Port, const ProtectedCheck& Protection) {
    const test::CheckOutcome Outcome = test::CheckViruses(Port, test::NotifierVirusQuery(),
                                                          Protection.Encryption, Protection.CaFile);
    return {!Outcome.Records.empty(), Outcome.Logged};
}

// The types of the TDS packets a client sent in the clear, up to the first that is not one.
std::vector<std::uint8_t> PacketTypes(const std::string& Bytes) {
    std::vector<std::uint8_t> Types;
    constexpr std::size_t Header = 8;
    // Each TDS packet has an 8-byte header, and bytes 2 and 3 hold the packet length, header
    // included, high byte first. If those bytes are 0x00 and 0x2F, the type is recorded and the
    // next packet starts 47 bytes on.
    for (std::size_t At = 0; At + Header <= Bytes.size();) {
        const std::size_t Length = (static_cast<unsigned char>(Bytes[At + 2]) << 8) |
                                   static_cast<unsigned char>(Bytes[At + 3]);
        // A length below the header size means these bytes are not a TDS packet, as with TLS data.
        // Such a length would also keep At from moving on.
        if (Length < Header)
            break;
        Types.push_back(static_cast<std::uint8_t>(Bytes[At]));
        At += Length;
    }
    return Types;
}

// The single line the notifier logs when it cannot connect.
const std::string ConnectError = "Cannot connect to Velantis server";

// A CA of the test's own and the certificates it signs.
test::TestCertificate& Authority() {
    // A separate authority from Certificate(), so tests can serve certificates that it did or did
    // not sign.
    static test::TestCertificate Made;
    return Made;
}

std::vector<std::string> LoginTlsWith(const test::TestCertificate& Served) {
    return {"--tls-cert", Served.Cert, "--tls-key", Served.Key, "--tls", "login"};
}

// An attacker in the path answers PRELOGIN for a server that can encrypt, saying it cannot.
TEST(EncryptionTest, RequiredEncryptionSendsNoLoginThroughARelayThatStripsIt) {
    const test::TestCertificate Served("IP:127.0.0.1", Authority());
    const struct {
        std::string Name;
        ProtectedCheck Protection;
    } Cases[] = {
        {"required", {TTdsEncryption::Require, ""}},
        {"required with a CA file", {TTdsEncryption::Require, Authority().Cert}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        test::ServerFixture Server(LoginTlsWith(Served));
        // StripEncryption makes the relay rewrite the server's PRELOGIN answer to say that it
        // cannot encrypt.
        test::RecordingRelay Relay(Server.Port(), test::RecordingRelay::Mode::StripEncryption);
        const CheckRun Run = ProtectedNotifierCheck(Relay.Port(), Case.Protection);
        EXPECT_FALSE(Run.GotRows);
        EXPECT_EQ(Run.Logged, std::vector<std::string>{ConnectError});
        // One connection, and nothing but PRELOGIN from the client: a notifier that requires
        // encryption stops before LOGIN7, with or without a CA file.
        ASSERT_EQ(Relay.Accepted(), 1u);
        EXPECT_EQ(PacketTypes(Relay.FromClients()), std::vector<std::uint8_t>{PreloginType});
        EXPECT_FALSE(CarriesThePassword(Relay.Recorded()));
    }
}

// What the relay above would take from a notifier that only requests encryption: the server
// itself, expecting TLS, then refuses the login sent in the clear.
TEST(EncryptionTest, RequestedEncryptionSendsTheLoginInTheClearThroughARelayThatStripsIt) {
    const test::TestCertificate Served("IP:127.0.0.1", Authority());
    test::ServerFixture Server(LoginTlsWith(Served));
    test::RecordingRelay Relay(Server.Port(), test::RecordingRelay::Mode::StripEncryption);
    // The outcome is ignored; only what the client sent matters here.
    ProtectedNotifierCheck(Relay.Port(), {TTdsEncryption::Request, ""});
    // With encryption only requested, the client goes on to send LOGIN7 unencrypted, so the relay
    // records the scrambled password.
    EXPECT_EQ(PacketTypes(Relay.FromClients()),
              (std::vector<std::uint8_t>{PreloginType, Login7Type}));
    EXPECT_TRUE(Contains(Relay.Recorded(), test::Scramble(test::FeedPassword)));
}

TEST(EncryptionTest, WithACaFileOnlyACertificateItSignedForTheServerIsTaken) {
    const struct {
        std::string Name;
        std::function<test::TestCertificate()> Make;
        bool Taken;
    } Cases[] = {
        {"signed by the CA for the server's address",
         [] { return test::TestCertificate("IP:127.0.0.1", Authority()); }, true},
        {"self-signed for the server's address",
         [] { return test::TestCertificate("IP:127.0.0.1"); }, false},
        {"signed by the CA for another host name",
         [] { return test::TestCertificate("DNS:alerts.elsewhere.example", Authority()); }, false},
        {"signed by the CA for another address",
         [] { return test::TestCertificate("IP:127.0.0.2", Authority()); }, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case serves its own freshly made certificate.
        const test::TestCertificate Served = Case.Make();
        test::ServerFixture Server(LoginTlsWith(Served));
        test::RecordingRelay Relay(Server.Port());
        const CheckRun Run =
            ProtectedNotifierCheck(Relay.Port(), {TTdsEncryption::Require, Authority().Cert});
        EXPECT_EQ(Run.GotRows, Case.Taken);
        EXPECT_EQ(Run.Logged,
                  Case.Taken ? std::vector<std::string>{} : std::vector<std::string>{ConnectError});
        EXPECT_FALSE(CarriesThePassword(Relay.Recorded()));
    }
}

TEST(EncryptionTest, WithoutACertificateTheRelaySeesTheScrambledPassword) {
    for (const auto& [Client, Run] : std::vector<std::pair<std::string, ClientRun (*)(int)>>{
             {"the notifier's check", NotifierCheck}, {"tsql", Tsql}}) {
        SCOPED_TRACE(Client);
        // A server started without TLS options cannot encrypt, so both clients log in unencrypted
        // and the scrambled password shows.
        test::ServerFixture Server;
        test::RecordingRelay Relay(Server.Port());
        ASSERT_TRUE(Run(Relay.Port()).GotRows);
        EXPECT_TRUE(Contains(Relay.Recorded(), test::Scramble(test::FeedPassword)));
    }
}

std::uint8_t EncryptionAnswer(test::RawTdsClient& Client, std::uint8_t Requested) {
    // Sends PRELOGIN asking for the Requested encryption and returns the server's choice; 0xFF is
    // returned when no answer comes.
    Client.SendMessage(PreloginType, test::PreloginPayload(Requested));
    const auto Answer = Client.ReadMessage();
    return Answer ? ParsePrelogin(*Answer).Encryption : 0xFF;
}

TEST(EncryptionTest, AClientThatCannotEncryptIsRefusedAtLoginByAFullServer) {
    test::ServerFixture Server(TlsOptions("full"));
    test::RawTdsClient Client(Server.Port());
    // A full server answers Required to a client that cannot encrypt, then still reads its LOGIN7,
    // refuses it with one error token and closes the connection.
    ASSERT_EQ(EncryptionAnswer(Client, TdsEncrypt::NotSupported), TdsEncrypt::Required);
    Client.SendMessage(Login7Type, test::Login7Payload(Login()));
    const auto Answer = Client.ReadMessage();
    ASSERT_TRUE(Answer);
    const auto Tokens = test::ScanTokens(*Answer);
    ASSERT_EQ(Tokens.Errors.size(), 1u);
    EXPECT_EQ(Tokens.Errors[0].Number, 18456);
    EXPECT_EQ(Tokens.Errors[0].Message,
              "Login failed for user 'zarevazura'. This server requires an encrypted connection.");
    EXPECT_TRUE(Client.ServerCloses());

    // tedious with encryption off should report EENCRYPT; if tedious is not installed, this part
    // is passed over.
    const ClientRun Plain = Tedious(Server.Port(), false);
    if (!Contains(Plain.Said, "no tedious")) {
        EXPECT_TRUE(Contains(Plain.Said, "EENCRYPT")) << Plain.Said;
    }
}

TEST(EncryptionTest, ALoginServerLetsAClientThatCannotEncryptLogInInTheClear) {
    test::ServerFixture Server(TlsOptions("login"));
    test::RawTdsClient Client(Server.Port());
    // A login-only server agrees to no encryption and accepts the login in the clear.
    ASSERT_EQ(EncryptionAnswer(Client, TdsEncrypt::NotSupported), TdsEncrypt::NotSupported);
    Client.SendMessage(Login7Type, test::Login7Payload(Login()));
    const auto Answer = Client.ReadMessage();
    ASSERT_TRUE(Answer);
    EXPECT_TRUE(test::ScanTokens(*Answer).Errors.empty());
}

// PRELOGIN, the handshake inside PRELOGIN packets, and LOGIN7 inside TLS.
struct TlsLogin {
    explicit TlsLogin(int Port) : Client(Port) {}

    // Asks for Off, which a login-only server also answers with Off. Each TLS flight is then
    // carried inside PRELOGIN messages until the client side is done, and a last flight is sent if
    // the handshake leaves one.
    bool Handshake() {
        if (EncryptionAnswer(Client, TdsEncrypt::Off) != TdsEncrypt::Off)
            return false;
        std::string Flight = Tls.Handshake({});
        while (!Tls.Done()) {
            Client.SendMessage(PreloginType, Flight);
            const auto Reply = Client.ReadMessage();
            if (!Reply)
                return false;
            Flight = Tls.Handshake(*Reply);
        }
        if (!Flight.empty())
            Client.SendMessage(PreloginType, Flight);
        return true;
    }

    bool LogIn() {
        if (!Handshake())
            return false;
        // The LOGIN7 packets are built whole and encrypted together, then sent with Send as raw
        // TLS records, not wrapped in another TDS message.
        Client.Send(Tls.Encrypt(test::Packets(Login7Type, test::Login7Payload(Login()))));
        const auto Answer = Client.ReadMessage(); // in the clear after a login-only TLS
        return Answer && test::ScanTokens(*Answer).Errors.empty();
    }

    // The row count of one batch's answer, or 0 when no answer comes.
    std::size_t Rows(const std::string& Sql) {
        Client.SendMessage(Batch, test::BatchPayload(Sql));
        const auto Answer = Client.ReadMessage();
        return Answer ? test::ScanTokens(*Answer).Rows.size() : 0;
    }

    test::RawTdsClient Client;
    test::TlsClientSide Tls;
};

TEST(EncryptionTest, LoginOnlyTlsCarriesLogin7AndThenTheSessionGoesOnInTheClear) {
    test::ServerFixture Server(TlsOptions("login"));
    TlsLogin Login(Server.Port());
    ASSERT_TRUE(Login.LogIn());
    // The update query returns the fixture's 2 rows, so the session after the TLS login works
    // unencrypted.
    EXPECT_EQ(Login.Rows(test::NotifierUpdatesQuery()), 2u);
}

// Broken TLS ends only its own connection; a client logged in before and a new one are served.
class TlsRobustnessTest : public testing::Test {
protected:
    // Witness logs in before each test and must still be served after the damage that test does.
    void SetUp() override { ASSERT_TRUE(Witness.LogIn()); }

    void ExpectStillServing() {
        EXPECT_EQ(Witness.Rows(test::NotifierUpdatesQuery()), 2u);
        // A brand-new connection must also complete the TLS login and its query.
        TlsLogin Fresh(Server.Port());
        ASSERT_TRUE(Fresh.LogIn());
        EXPECT_EQ(Fresh.Rows(test::NotifierUpdatesQuery()), 2u);
    }

    // Declared before Witness, so the server is running and has its port by the time Witness is
    // built.
    test::ServerFixture Server{TlsOptions("login")};
    TlsLogin Witness{Server.Port()};
};

TEST_F(TlsRobustnessTest, MalformedTlsClosesThatConnection) {
    const std::string BogusHello("\x16\x03\x01\x00\x06\x01\x00\x00\x02\xff\xff", 11);
    const struct {
        std::string Name;
        std::function<void(TlsLogin&)> Break;
    } Cases[] = {
        {"a handshake record with a bogus ClientHello",
         [&](TlsLogin& L) {
             EncryptionAnswer(L.Client, TdsEncrypt::Off);
             L.Client.SendMessage(PreloginType, BogusHello);
         }},
        {"no TLS at all inside the PRELOGIN packets",
         [](TlsLogin& L) {
             EncryptionAnswer(L.Client, TdsEncrypt::Off);
             L.Client.SendMessage(PreloginType, "this is not TLS, just text");
         }},
        {"LOGIN7 in the clear where TLS was chosen",
         [](TlsLogin& L) {
             EncryptionAnswer(L.Client, TdsEncrypt::Off);
             L.Client.SendMessage(Login7Type, test::Login7Payload(Login()));
         }},
        {"a ClientHello without PRELOGIN", [&](TlsLogin& L) { L.Client.Send(BogusHello); }},
        {"a forged record after the handshake",
         [](TlsLogin& L) {
             // A failed assertion here only leaves the lambda; the server's closing of the
             // connection is still checked after it.
             ASSERT_TRUE(L.Handshake());
             L.Client.Send(std::string("\x17\x03\x03\x00\x20", 5) + std::string(32, 'x'));
         }},
        {"a record longer than TLS allows after the handshake",
         [](TlsLogin& L) {
             ASSERT_TRUE(L.Handshake());
             L.Client.Send(std::string("\x17\x03\x03\xff\xff", 5) + std::string(70000, 'x'));
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh connection per case, so each break is judged alone before the witness and a new
        // client are checked.
        TlsLogin Broken(Server.Port());
        Case.Break(Broken);
        EXPECT_TRUE(Broken.Client.ServerCloses());
        ExpectStillServing();
    }
}

TEST_F(TlsRobustnessTest, AHandshakeAbandonedHalfWayHoldsUpNobody) {
    TlsLogin Abandoned(Server.Port());
    ASSERT_EQ(EncryptionAnswer(Abandoned.Client, TdsEncrypt::Off), TdsEncrypt::Off);
    // Sends the first flight and reads the server's reply, then sends nothing more, so the
    // handshake stays half done while others are served.
    Abandoned.Client.SendMessage(PreloginType, Abandoned.Tls.Handshake({}));
    ASSERT_TRUE(Abandoned.Client.ReadMessage()) << "the server's first flight";
    ExpectStillServing();
    // Dropping the stalled connection must not disturb the server either.
    Abandoned.Client.Abort();
    ExpectStillServing();
}

TEST(EncryptionTest, TlsToAServerWithoutACertificateClosesThatConnection) {
    test::ServerFixture Server;
    test::RawTdsClient Witness(Server.Port());
    ASSERT_TRUE(Witness.Login(Login()));
    {
        TlsLogin Hopeful(Server.Port());
        // Without a certificate, the server answers NotSupported to a request for Off. A handshake
        // sent anyway, inside PRELOGIN or bare, ends that connection.
        ASSERT_EQ(EncryptionAnswer(Hopeful.Client, TdsEncrypt::Off), TdsEncrypt::NotSupported);
        Hopeful.Client.SendMessage(PreloginType, Hopeful.Tls.Handshake({}));
        EXPECT_TRUE(Hopeful.Client.ServerCloses());
    }
    {
        TlsLogin Direct(Server.Port());
        Direct.Client.Send(Direct.Tls.Handshake({}));
        EXPECT_TRUE(Direct.Client.ServerCloses());
    }
    // Both broken clients are gone at the end of their blocks; the witness, logged in before
    // either, still gets its 2 rows.
    Witness.SendMessage(Batch, test::BatchPayload(test::NotifierUpdatesQuery()));
    const auto Answer = Witness.ReadMessage();
    ASSERT_TRUE(Answer);
    EXPECT_EQ(test::ScanTokens(*Answer).Rows.size(), 2u);
}

TEST(EncryptionTest, CertificateFilesThatCannotServeEndTheFeedAtStart) {
    test::TempDir Dir;
    const std::string Db = Dir.File("feed.db");
    ASSERT_EQ(test::RunProgram({test::FeedExe(), "init", "--db", Db}).ExitCode, 0);
    // Creates empty.pem as a file with no content.
    std::ofstream(Dir.File("empty.pem")).flush();
    const std::string& Cert = Certificate().Cert;
    const std::string& Key = Certificate().Key;
    // Exit 1 for files that cannot be read or do not form a pair; exit 2 for missing or wrong
    // options. Each message names the file involved.
    const struct {
        std::vector<std::string> Tls;
        int Exit;
        std::string Message;
    } Cases[] = {
        {{"--tls-cert", Dir.File("none.pem"), "--tls-key", Key},
         1,
         "cannot read " + Dir.File("none.pem") + ": No such file or directory"},
        {{"--tls-cert", Cert, "--tls-key", Dir.File("empty.pem")},
         1,
         "cannot read " + Dir.File("empty.pem") + ": the file is empty"},
        {{"--tls-cert", Key, "--tls-key", Cert}, 1, "cannot use " + Key + " with the key " + Cert},
        {{"--tls-cert", Dir.File(""), "--tls-key", Key},
         1,
         "cannot read " + Dir.File("") + ": Is a directory"},
        {{"--tls-cert", Cert}, 2, "--tls-key is required"},
        {{"--tls", "full"}, 2, "--tls-cert is required"},
        {{"--tls-cert", Cert, "--tls-key", Key, "--tls", "some"}, 2, "neither login nor full"},
    };
    for (const auto& [Tls, Exit, Message] : Cases) {
        // Port 0 in the listen address; each case's TLS options are appended after it.
        std::vector<std::string> Args{test::FeedExe(), "serve",      "--db", Db,
                                      "--listen",      "127.0.0.1:0"};
        Args.insert(Args.end(), Tls.begin(), Tls.end());
        const auto Result = test::RunProgram(Args);
        SCOPED_TRACE(Message);
        EXPECT_EQ(Result.ExitCode, Exit) << Result.Err;
        EXPECT_TRUE(Contains(Result.Err, Message)) << Result.Err;
        // Nothing is printed to stdout, so the feed ended before it served anything.
        EXPECT_EQ(Result.Out, "") << "nothing served";
    }
}

} // namespace
} // namespace zz
