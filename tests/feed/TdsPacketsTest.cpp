/*
 * Tests TDS packet framing. SplitIntoPackets cuts a server message into packets with 8-byte
 * headers, PacketReader rebuilds TdsMessage values from client bytes fed in arbitrary pieces, and
 * SkipAllHeaders strips the ALL_HEADERS prefix. Bad framing must raise MalformedMessage at the
 * point the reader sees it.
 */
#include "feed/TdsPackets.h"
#include "feed/ByteReader.h"

#include "TokenScanner.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

struct SplitCase {
    std::size_t MessageSize;
    std::size_t PacketSize;
    std::size_t Packets;
};

class SplitIntoPacketsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitIntoPacketsTest, PacketsFitTheSizeAndOnlyTheLastEndsTheMessage) {
    const auto [MessageSize, PacketSize, Expected] = GetParam();
    std::string Message(MessageSize, '\0');
    // Position-dependent bytes make any reordering or loss visible in the reassembled comparison.
    for (std::size_t I = 0; I < MessageSize; ++I)
        Message[I] = static_cast<char>(I * 7);
    // 0x0033 is the SPID, so its low byte is expected at header offset 5.
    const std::string Out = SplitIntoPackets(Message, PacketSize, 0x0033);

    std::size_t Pos = 0;
    std::size_t Count = 0;
    while (Pos < Out.size()) {
        // Bytes 2 and 3 hold the big-endian packet length, which includes the 8 header bytes.
        const std::size_t Length = (static_cast<std::uint8_t>(Out[Pos + 2]) << 8) |
                                   static_cast<std::uint8_t>(Out[Pos + 3]);
        ++Count;
        // Every packet carries type 0x04, the TDS tabular result.
        EXPECT_EQ(Out[Pos], '\x04');
        EXPECT_LE(Length, PacketSize);
        EXPECT_EQ(Out[Pos + 5], '\x33') << "SPID";
        EXPECT_EQ(static_cast<std::uint8_t>(Out[Pos + 6]), Count) << "packet ids count from 1";
        // Status bit 0 marks end of message. It must be set exactly when this packet reaches the
        // end of the output.
        EXPECT_EQ((Out[Pos + 1] & 1) != 0, Pos + Length == Out.size()) << "EOM on the last only";
        Pos += Length;
    }
    EXPECT_EQ(Count, Expected);
    EXPECT_EQ(test::Unpack(Out, PacketSize), Message);
}

// Each packet carries PacketSize - 8 bytes. So 504 fits in one 512-byte packet and 505 needs two.
// 10000 over 4088 gives 3 packets, and 100000 over 32759 gives 4. An empty message still yields
// one header-only packet.
INSTANTIATE_TEST_SUITE_P(Sizes, SplitIntoPacketsTest,
                         testing::Values(SplitCase{0, 4096, 1}, SplitCase{13, 4096, 1},
                                         SplitCase{504, 512, 1}, SplitCase{505, 512, 2},
                                         SplitCase{10000, 4096, 3}, SplitCase{100000, 32767, 4}));

// With the last argument false, no packet gets the EOM bit. The 1000 bytes split as 504 plus 496,
// with two 8-byte headers.
TEST(SplitIntoPacketsTest, AnIncompleteMessageHasNoEndOfMessageFlag) {
    const std::string Out = SplitIntoPackets(std::string(1000, 'x'), 512, 1, false);
    ASSERT_EQ(Out.size(), 1000 + 2 * 8);
    EXPECT_EQ(Out[1], '\0');
    EXPECT_EQ(Out[512 + 1], '\0');
}

// Builds a client header with a big-endian Length that counts the header itself, SPID 0 and packet
// id 1.
std::string Header(std::uint8_t Type, std::uint8_t Status, std::size_t Length) {
    return {static_cast<char>(Type),
            static_cast<char>(Status),
            static_cast<char>(Length >> 8),
            static_cast<char>(Length & 0xFF),
            '\0',
            '\0',
            '\1',
            '\0'};
}

// A two-packet batch (type 0x01) whose EOM is on the second, then a header-only attention packet
// (0x06), is fed one byte at a time. Next is drained after each feed, so partial packets must be
// held and the two messages come out whole.
TEST(PacketReaderTest, ReassemblesAMessageFedByteByByte) {
    const std::string Wire =
        Header(0x01, 0, 8 + 3) + "abc" + Header(0x01, 1, 8 + 2) + "de" + Header(0x06, 1, 8);
    PacketReader Reader;
    std::vector<TdsMessage> Messages;
    for (char C : Wire) {
        Reader.Feed(std::string_view(&C, 1));
        while (auto M = Reader.Next())
            Messages.push_back(*M);
    }
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Type, 0x01);
    EXPECT_EQ(Messages[0].Payload, "abcde");
    EXPECT_EQ(Messages[1].Type, 0x06);
    EXPECT_EQ(Messages[1].Payload, "");
}

// A header and then only 58 of 100 bytes leave Next empty without throwing.
TEST(PacketReaderTest, WaitsForTheRestOfATruncatedPacket) {
    PacketReader Reader;
    Reader.Feed(Header(0x01, 1, 100).substr(0, 5));
    EXPECT_FALSE(Reader.Next());
    Reader.Feed(Header(0x01, 1, 100).substr(5) + std::string(50, 'x'));
    EXPECT_FALSE(Reader.Next());
}

TEST(PacketReaderTest, RejectsMalformedFraming) {
    const std::vector<std::pair<const char*, std::string>> Cases{
        {"length below the header", Header(0x01, 1, 7)},
        {"length above the largest packet", Header(0x01, 1, 32768)},
        {"huge length", Header(0x01, 1, 0xFFFF)},
        {"TDS 5.0 login", Header(0x02, 1, 512)},
        {"unknown type", Header(0x47, 0x45, 0x5420)},
        {"unknown status bits", Header(0x01, 0x41, 100)},
        {"type changes inside a message", Header(0x01, 0, 9) + "a" + Header(0x03, 1, 9) + "b"},
    };
    for (const auto& [Name, Wire] : Cases) {
        PacketReader Reader;
        Reader.Feed(Wire);
        // Next is drained in a loop because the error may surface on any call, not only the first.
        EXPECT_THROW(while (Reader.Next()){}, MalformedMessage) << Name;
    }
}

// Full 32767-byte packets without EOM each add 32759 payload bytes. The loop feeds until the total
// passes TdsPacket::MaxMessage, so the reader must throw before the loop ends.
TEST(PacketReaderTest, RejectsAMessageLargerThanTheCap) {
    PacketReader Reader;
    const std::string Packet = Header(0x01, 0, 32767) + std::string(32767 - 8, 'x');
    EXPECT_THROW(
        {
            for (std::size_t Sent = 0; Sent <= TdsPacket::MaxMessage; Sent += 32767 - 8) {
                Reader.Feed(Packet);
                Reader.Next();
            }
        },
        MalformedMessage);
}

// The first four bytes give the little-endian length of the whole prefix. A declared 6 over 7
// bytes leaves "S", while a length beyond the input, a length too small for its own field, or
// input shorter than the field all throw.
TEST(SkipAllHeadersTest, ChecksTheDeclaredLength) {
    EXPECT_EQ(SkipAllHeaders(std::string("\x06\0\0\0xyS", 7)), "S");
    EXPECT_THROW(SkipAllHeaders(std::string("\x09\0\0\0xy", 6)), MalformedMessage);
    EXPECT_THROW(SkipAllHeaders(std::string("\x02\0\0\0", 4)), MalformedMessage);
    EXPECT_THROW(SkipAllHeaders("\x04"), MalformedMessage);
}

} // namespace
} // namespace zz
