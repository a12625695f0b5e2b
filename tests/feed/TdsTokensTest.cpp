/*
 * Compares the bytes TokenWriter produces for each token kind against hand-built layouts, and
 * reads some of them back through ScanTokens. A writer keeps its tokens in call order and Bytes
 * returns the whole run, so a test can write several tokens and check rules that span them, such
 * as which DONE carries More. Text is expected as UCS-2 from test::Ucs2, and a length field is
 * patched into an expected buffer once the buffer is built.
 */
#include "feed/TdsTokens.h"

#include "TdsRequests.h"
#include "TokenScanner.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

// Lets expected layouts be written as numbers; each value is truncated to a char.
std::string Bytes(std::initializer_list<int> Values) {
    std::string Out;
    for (int V : Values)
        Out += static_cast<char>(V);
    return Out;
}

TEST(TokenWriterTest, DoneLayout) {
    TokenWriter W;
    W.Done(TdsDone::Done, TdsDone::Count, TdsDone::SelectCommand, 3);
    EXPECT_EQ(W.Bytes(), Bytes({0xfd, 0x10, 0x00, 0xc1, 0x00, 3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TokenWriterTest, EveryDoneButTheLastCarriesMore) {
    TokenWriter W;
    W.Done(TdsDone::DoneInProc, TdsDone::Count, TdsDone::SelectCommand, 2);
    W.ReturnStatus(0);
    W.Done(TdsDone::DoneInProc, TdsDone::Error);
    W.Done(TdsDone::DoneProc, TdsDone::More);
    // The bytes carry More on each DONE but the last, whatever status the caller passed, so the
    // last DONE loses the More it asked for.
    const test::Scanned S = test::ScanTokens(W.Bytes());
    ASSERT_EQ(S.Dones.size(), 3u);
    EXPECT_EQ(S.Dones[0].Status, TdsDone::Count | TdsDone::More);
    EXPECT_EQ(S.Dones[1].Status, TdsDone::Error | TdsDone::More);
    EXPECT_EQ(S.Dones[2].Status, 0) << "the last one never has DONE_MORE";
}

TEST(TokenWriterTest, ErrorLayout) {
    TokenWriter W;
    W.Error(208, 16, "Bad 'x'.");
    const std::string Server = test::Ucs2("zozuzizu-feed");
    std::string Expected = Bytes({0xaa, 0, 0, 0xd0, 0, 0, 0, 1, 16, 8, 0}) +
                           test::Ucs2("Bad 'x'.") + static_cast<char>(13) + Server +
                           Bytes({0, 1, 0, 0, 0});
    // The length covers everything after the token byte and the two length bytes themselves.
    const std::size_t Length = Expected.size() - 3;
    Expected[1] = static_cast<char>(Length);
    EXPECT_EQ(W.Bytes(), Expected);
}

TEST(TokenWriterTest, ColMetadataLayoutOfTheAlertColumns) {
    TokenWriter W;
    W.ColMetadata({{"ID", ColumnType::BigInt, false},
                   {"Title", ColumnType::NVarChar, true},
                   {"Alert", ColumnType::Int, false}});
    // Columns appear in declaration order, each ending with its name; only the NVarChar column
    // carries the five collation bytes that EnvChangeCollation also sends.
    const std::string Expected =
        Bytes({0x81, 3, 0}) +                                      //
        Bytes({0, 0, 0, 0, 0, 0, 0x26, 8, 2}) + test::Ucs2("ID") + //
        Bytes({0, 0, 0, 0, 1, 0, 0xe7, 0x40, 0x1f, 0x09, 0x04, 0xd0, 0, 0x34, 5}) +
        test::Ucs2("Title") + //
        Bytes({0, 0, 0, 0, 0, 0, 0x26, 4, 5}) + test::Ucs2("Alert");
    EXPECT_EQ(W.Bytes(), Expected);
}

TEST(TokenWriterTest, RowLayoutWithValuesAndNulls) {
    const std::vector<Column> Columns{{"ID", ColumnType::BigInt, true},
                                      {"Title", ColumnType::NVarChar, true},
                                      {"Alert", ColumnType::Int, true}};
    TokenWriter W;
    W.RowData(Columns, {std::int64_t{4294967297}, std::string("Hi"), std::int64_t{260}});
    // A row of empty Values writes each column's NULL form.
    W.RowData(Columns, {Value{}, Value{}, Value{}});
    EXPECT_EQ(W.Bytes(), Bytes({0xd1, 8,   1, 0, 0, 0, 1, 0, 0,    0, 4,    0,    'H',
                                0,    'i', 0, 4, 4, 1, 0, 0, 0xd1, 0, 0xff, 0xff, 0}));
}

// The cut counts UTF-16 units up to 4000: 4001 letters lose one; 3999 letters plus a pair would
// need 4001, so the pair is dropped; 3998 letters plus a pair fit exactly.
TEST(TokenWriterTest, LongTitlesAreCutToTheDeclaredLengthWithoutSplittingACharacter) {
    const std::vector<Column> Columns{{"Title", ColumnType::NVarChar, false}};
    const struct {
        std::string Text;
        std::size_t Units;
    } Cases[] = {
        {std::string(4000, 'a'), 4000},
        {std::string(4001, 'a'), 4000},
        {std::string(3999, 'a') + "\xF0\x9F\x98\x80", 3999}, // the pair would end past 4000
        {std::string(3998, 'a') + "\xF0\x9F\x98\x80", 4000},
    };
    for (const auto& [Text, Units] : Cases) {
        TokenWriter W;
        W.RowData(Columns, {Text});
        // Reads the value's byte length from the two bytes after the row token, low byte first; it
        // must be twice the unit count.
        const std::size_t Length = static_cast<std::uint8_t>(W.Bytes()[1]) |
                                   (static_cast<std::uint8_t>(W.Bytes()[2]) << 8);
        EXPECT_EQ(Length, Units * 2) << Text.size();
    }
}

// NVARCHAR(MAX): declared length 0xFFFF; a value is its total length in 8 bytes, then chunks
// each led by a 4-byte length, then an empty chunk; NULL is a total of all ones.
TEST(TokenWriterTest, NVarCharMaxGoesInChunks) {
    const std::vector<Column> Columns{{"T", ColumnType::NVarCharMax, true}};
    TokenWriter Meta;
    Meta.ColMetadata(Columns);
    EXPECT_EQ(Meta.Bytes(), Bytes({0x81, 1,    0,    0,    0,    0,    0,    1, 0,   0xe7,
                                   0xff, 0xff, 0x09, 0x04, 0xd0, 0x00, 0x34, 1, 'T', 0}));
    TokenWriter W;
    W.RowData(Columns, {std::string("Hi")});
    // An empty string has a zero total and only the ending empty chunk, so it stays distinct from
    // NULL.
    W.RowData(Columns, {std::string()});
    W.RowData(Columns, {Value{}});
    EXPECT_EQ(W.Bytes(),
              Bytes({0xd1, 4, 0, 0, 0,    0,    0,    0,    0,    4,    0,    0,    0,   'H', 0,
                     'i',  0, 0, 0, 0,    0,    0xd1, 0,    0,    0,    0,    0,    0,   0,   0,
                     0,    0, 0, 0, 0xd1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
}

TEST(TokenWriterTest, LoginAckAndReturnValueLayouts) {
    TokenWriter Ack;
    Ack.LoginAck(0x74000004);
    // Only the first eight bytes are pinned; the rest is checked by scanning the version back.
    EXPECT_EQ(Ack.Bytes().substr(0, 8), Bytes({0xad, 0x24, 0, 1, 0x74, 0, 0, 4}));
    EXPECT_EQ(test::ScanTokens(Ack.Bytes()).LoginAckVersion, 0x74000004u);

    TokenWriter Value;
    Value.ReturnValue(0, "", 7);
    EXPECT_EQ(Value.Bytes(), Bytes({0xac, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0x26, 4, 4, 7, 0, 0, 0}));
}

TEST(TokenWriterTest, EnvChangesCarryNewAndOldValues) {
    TokenWriter W;
    W.EnvChange(TdsEnv::Database, "zarevazura", "master");
    W.EnvChangeCollation();
    W.EnvChange(TdsEnv::PacketSize, "512", "4096");
    // The database change declares 0x23 = 35 bytes after its three-byte head, so the collation
    // change starts at offset 38.
    EXPECT_EQ(W.Bytes().substr(0, 5), Bytes({0xe3, 0x23, 0, 1, 10}));
    EXPECT_EQ(W.Bytes().substr(38, 11), Bytes({0xe3, 8, 0, 7, 5, 9, 4, 0xd0, 0, 0x34, 0}));
    const test::Scanned S = test::ScanTokens(W.Bytes());
    EXPECT_EQ(S.EnvChanges.at(TdsEnv::Database), "zarevazura");
    EXPECT_EQ(S.EnvChanges.at(TdsEnv::PacketSize), "512");
}

} // namespace
} // namespace zz
