#include "feed/TdsLogin.h"
#include "feed/ByteReader.h"

#include "TdsRequests.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(PreloginTest, ReadsTheEncryptionOptionOfFreeTds) {
    EXPECT_EQ(ParsePrelogin(test::PreloginPayload()).Encryption, 0);
}

// Each payload breaks the option table in the way its name says, and every one must throw
// MalformedMessage instead of reading past the buffer.
TEST(PreloginTest, RejectsOptionsOutsideTheMessage) {
    const std::vector<std::pair<const char*, std::string>> Cases{
        {"offset past the end", std::string("\x01\x00\x40\x00\x01\xff", 6)},
        {"length past the end", std::string("\x01\x00\x06\x00\x09\xff\x00", 7)},
        {"no terminator", std::string("\x01\x00\x05\x00\x00", 5)},
        {"empty", ""},
    };
    for (const auto& [Name, Payload] : Cases)
        EXPECT_THROW(ParsePrelogin(Payload), MalformedMessage) << Name;
}

// The whole 35-byte reply is compared. Byte 32 holds the encryption answer, which the next test
// reads for each choice.
TEST(PreloginTest, AnswersInTheLayoutClientsRead) {
    const std::string Expected("\x00\x00\x1a\x00\x06\x01\x00\x20\x00\x01\x02\x00\x21\x00\x01"
                               "\x03\x00\x22\x00\x00\x04\x00\x22\x00\x01\xff"
                               "\x0f\x00\x07\xd0\x00\x00\x02\x00\x00",
                               35);
    EXPECT_EQ(PreloginResponse(TdsEncrypt::NotSupported), Expected);
}

// With TlsMode::None the answer is always NotSupported. In Login mode, Off gives TLS for the login
// only; On, Required or an unknown byte such as 0x7F are answered On with a TLS session; a client
// that answers NotSupported gets no TLS. Full always answers Required and refuses a client that
// can't encrypt.
TEST(PreloginTest, ChoosesEncryptionAsSqlServerDoes) {
    using namespace TdsEncrypt;
    const struct {
        TlsMode Mode;
        std::uint8_t Client;
        std::uint8_t Answer;
        TlsUse Use;
    } Cases[] = {
        {TlsMode::None, Off, NotSupported, TlsUse::None},
        {TlsMode::None, On, NotSupported, TlsUse::None},
        {TlsMode::None, Required, NotSupported, TlsUse::None},
        {TlsMode::Login, Off, Off, TlsUse::LoginOnly},
        {TlsMode::Login, On, On, TlsUse::Session},
        {TlsMode::Login, Required, On, TlsUse::Session},
        {TlsMode::Login, NotSupported, NotSupported, TlsUse::None},
        {TlsMode::Login, 0x7F, On, TlsUse::Session},
        {TlsMode::Full, Off, Required, TlsUse::Session},
        {TlsMode::Full, On, Required, TlsUse::Session},
        {TlsMode::Full, NotSupported, Required, TlsUse::Refused},
    };
    for (const auto& Case : Cases) {
        const auto Choice = ChooseEncryption(Case.Mode, Case.Client);
        // The row index comes from the pointer difference into Cases and is used only in failure
        // messages.
        const int Row = static_cast<int>(&Case - Cases);
        EXPECT_EQ(Choice.Answer, Case.Answer) << "row " << Row;
        EXPECT_EQ(Choice.Use, Case.Use) << "row " << Row;
        // The chosen answer must land in byte 32 of the response.
        EXPECT_EQ(static_cast<std::uint8_t>(PreloginResponse(Choice.Answer)[32]), Case.Answer);
    }
}

// The three cases vary field lengths, include an empty password and empty app name and database,
// and use a password with spaces and symbols. The remaining fields are fixed by Login7Payload.
TEST(Login7Test, ReadsUserPasswordApplicationAndDatabase) {
    const struct {
        test::LoginFields Fields;
    } Cases[] = {
        {{"zarevazura", "Qx7-vTr2#kLm9", "", "zarevazura", 0x74000004, 4096}},
        {{"sa", "", "fault:delay-ms=5", "", 0x72090002, 512}},
        {{"u", "p@ss w0rd!~", "app", "db", 0x730B0003, 32767}},
    };
    for (const auto& [Fields] : Cases) {
        const Login7 Login = ParseLogin7(test::Login7Payload(Fields));
        EXPECT_EQ(Login.UserName, Fields.User);
        EXPECT_EQ(Login.Password, Fields.Password);
        EXPECT_EQ(Login.AppName, Fields.AppName);
        EXPECT_EQ(Login.Database, Fields.Database);
        EXPECT_EQ(Login.TdsVersion, Fields.TdsVersion);
        EXPECT_EQ(Login.PacketSize, Fields.PacketSize);
        EXPECT_EQ(Login.HostName, "vm");
        EXPECT_EQ(Login.ServerName, "127.0.0.1");
        EXPECT_EQ(Login.ClientInterface, "TDS-Library");
        EXPECT_EQ(Login.Language, "us_english");
    }
}

TEST(Login7Test, RejectsBrokenMessages) {
    // With default fields the payload is 94 fixed bytes plus 84 bytes of text, 178 in all, so a
    // cut at 60 falls inside the fixed part.
    const std::string Good = test::Login7Payload({});
    std::string TextOutside = Good;
    TextOutside[40] = '\xf0'; // user name offset far past the end
    std::string LongerThanSent = Good;
    // Byte 0 is the low byte of the little-endian total length. Because 178 fits in it, this
    // declares exactly one byte more than was sent.
    LongerThanSent[0] = static_cast<char>(Good.size() + 1);
    const std::vector<std::pair<const char*, std::string>> Cases{
        {"truncated fixed part", Good.substr(0, 60)},
        {"text outside the message", TextOutside},
        {"declared length beyond the message", LongerThanSent},
    };
    for (const auto& [Name, Payload] : Cases)
        EXPECT_THROW(ParseLogin7(Payload), MalformedMessage) << Name;
}

TEST(Login7Test, PasswordBytesAreUnscrambled) {
    // 's' (0x73): nibbles swapped 0x37, XOR 0xA5 = 0x92; 'A' (0x41): 0x14 ^ 0xA5 = 0xB1.
    EXPECT_EQ(DeobfuscatePassword(std::string("\x92\xa5", 2)), std::string("s\0", 2));
    EXPECT_EQ(DeobfuscatePassword("\xb1"), "A");
    // Empty input yields empty output, and the single byte above shows that odd lengths are
    // accepted.
    EXPECT_EQ(DeobfuscatePassword(""), "");
}

} // namespace
} // namespace zz
