/*
 * Tests AlertFromRow, which fills one TAlertItem from a row of a TOdbcResult using the column
 * positions found by TAlertColumns. Rows are built with RowOf in a column order that differs from
 * its argument order, so the tests pass only if columns are found by name. AlertFrom fills the
 * record with 0xA5 first, and the expected records start zeroed, so the byte-wise memcmp catches
 * any byte left unset. Failures are checked by the SQLSTATE of the TOdbcError thrown.
 */
#include "alerts/AlertFromRow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zz;

namespace {

// A one-row result in the virus query's column order.
TOdbcResult RowOf(TOdbcValue ID, TOdbcValue Title, TOdbcValue Alert) {
    TOdbcResult Result;
    // The stored order Title, Alert, ID differs from the parameter order ID, Title, Alert.
    Result.Columns = {"Title", "Alert", "ID"};
    Result.Rows = {{std::move(Title), std::move(Alert), std::move(ID)}};
    return Result;
}

TAlertItem RecordOf(std::string_view Title, std::uint8_t Alert, std::uint32_t ID,
                    std::uint8_t IsVirus) {
    // Value-initialisation zeroes the record, so the title bytes after Title.size() stay zero and
    // end the title. The callers keep titles at 499 bytes at most.
    TAlertItem Item{};
    std::memcpy(Item.Title, Title.data(), Title.size());
    Item.Alert = Alert;
    Item.ID = ID;
    Item.IsVirus = IsVirus;
    return Item;
}

// The record made from row Row, written over a record of other bytes: every byte must be set.
TAlertItem AlertFrom(const TOdbcResult& Result, std::size_t Row, std::uint8_t IsVirus) {
    TAlertItem Item;
    std::memset(&Item, 0xA5, sizeof Item);
    // Both the column lookup and the conversion run inside AlertFrom, so an error from either
    // reaches the tests as a TOdbcError.
    AlertFromRow(Result, TAlertColumns(Result), Row, IsVirus, Item);
    return Item;
}

std::string Repeat(std::string_view Piece, std::size_t Times) {
    std::string Text;
    for (std::size_t i = 0; i < Times; ++i)
        Text += Piece;
    return Text;
}

} // namespace

// Numbers keep their low bits: Alert 260 = 256 + 4 becomes 4, and ID 4294967297 = 2^32 + 1 becomes
// 1. Titles are cut to 499 bytes on a character boundary. Two-byte characters keep 249 (498 bytes,
// since a 250th would end at byte 500), three-byte ones 166 (498, since 167 would take 501), and
// four-byte ones 124 (496, since 125 would take 500).
TEST(AlertFromRow, MapsEveryFieldAndZeroesAllOtherBytes) {
    const struct {
        const char* Name;
        TOdbcValue ID, Title, Alert;
        std::uint8_t IsVirus;
        TAlertItem Expected;
    } Cases[] = {
        {"plain update", "17", "Patch", "3", 0, RecordOf("Patch", 3, 17, 0)},
        {"plain virus", "5", "Worm", "4", 1, RecordOf("Worm", 4, 5, 1)},
        {"alert keeps low 8 bits", "1", "T", "260", 0, RecordOf("T", 4, 1, 0)},
        {"ID keeps low 32 bits", "4294967297", "T", "1", 0, RecordOf("T", 1, 1, 0)},
        {"negative values wrap", "-1", "T", "-1", 0, RecordOf("T", 255, 4294967295u, 0)},
        {"numbers from integer columns", std::int64_t{17}, "Patch", std::int64_t{3}, 0,
         RecordOf("Patch", 3, 17, 0)},
        {"integer columns keep low bits", std::int64_t{4294967297}, "T", std::int64_t{260}, 1,
         RecordOf("T", 4, 1, 1)},
        {"negative integers wrap", std::int64_t{-1}, "T", std::int64_t{-1}, 0,
         RecordOf("T", 255, 4294967295u, 0)},
        {"title from an integer column", std::int64_t{5}, std::int64_t{-7}, std::int64_t{1}, 0,
         RecordOf("-7", 1, 5, 0)},
        {"blanks around numbers", " 42 ", "T", " 2", 0, RecordOf("T", 2, 42, 0)},
        {"empty title is text", "9", "", "1", 1, RecordOf("", 1, 9, 1)},
        {"600 ASCII characters", "1", Repeat("a", 600), "1", 0,
         RecordOf(Repeat("a", 499), 1, 1, 0)},
        {"two-byte characters", "1", Repeat("\xC3\xA9", 300), "1", 0,
         RecordOf(Repeat("\xC3\xA9", 249), 1, 1, 0)},
        {"three-byte characters", "1", Repeat("\xE6\x97\xA5", 200), "1", 0,
         RecordOf(Repeat("\xE6\x97\xA5", 166), 1, 1, 0)},
        {"four-byte characters", "1", Repeat("\xF0\x9F\x90\x9B", 150), "1", 0,
         RecordOf(Repeat("\xF0\x9F\x90\x9B", 124), 1, 1, 0)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TAlertItem Item = AlertFrom(RowOf(Case.ID, Case.Title, Case.Alert), 0, Case.IsVirus);
        // The whole record is compared byte by byte. The fields streamed after it only make a
        // failure readable.
        EXPECT_EQ(std::memcmp(&Item, &Case.Expected, sizeof Item), 0)
            << "title " << TitleOf(Item) << ", alert " << int(Item.Alert) << ", ID " << Item.ID;
    }
}

TEST(AlertFromRow, FindsColumnsByNameInAnyOrderAndCase) {
    TOdbcResult Result;
    // Column names differ only in case, and row 1 is read, so code that always took row 0 would
    // fail.
    Result.Columns = {"id", "TITLE", "Alert"};
    Result.Rows = {{"1", "first", "1"}, {"2", "second", "2"}};
    const TAlertItem Second = AlertFrom(Result, 1, 0);
    EXPECT_EQ(Second.ID, 2u);
    EXPECT_EQ(TitleOf(Second), "second");
    EXPECT_EQ(Second.Alert, 2);
}

// These are ODBC SQLSTATE codes: 22002 for a NULL with no indicator, 22018 for an invalid
// character value for a cast, 22003 for a numeric value out of range, and 42S22 for a column not
// found. "99999999999999999999" exceeds 2^64 − 1 = 18446744073709551615, so it fails, while
// 4294967297 fits in 64 bits and only wraps to 32.
TEST(AlertFromRow, NullMissingOrUnconvertibleValuesFail) {
    const struct {
        const char* Name;
        TOdbcResult Result;
        const char* SqlState;
    } Cases[] = {
        {"NULL ID", RowOf(std::nullopt, "T", "1"), "22002"},
        {"NULL Title", RowOf("1", std::nullopt, "1"), "22002"},
        {"NULL Alert", RowOf("1", "T", std::nullopt), "22002"},
        {"ID not a number", RowOf("not-a-number", "T", "1"), "22018"},
        {"Alert not a number", RowOf("1", "T", "high"), "22018"},
        {"Alert with a fraction", RowOf("1", "T", "2.5"), "22018"},
        {"empty ID", RowOf("", "T", "1"), "22018"},
        {"digits then garbage", RowOf("12x", "T", "1"), "22018"},
        {"ID beyond 64 bits", RowOf("99999999999999999999", "T", "1"), "22003"},
        {"missing column", TOdbcResult{{"ID", "Title"}, {{"1", "T"}}, std::nullopt}, "42S22"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Without a throw, ADD_FAILURE records the failure and the loop goes on. An exception of
        // another type escapes the loop and fails the test.
        try {
            AlertFrom(Case.Result, 0, 0);
            ADD_FAILURE() << "no failure";
        } catch (const TOdbcError& Error) {
            EXPECT_EQ(Error.SqlState(), Case.SqlState) << Error.what();
        }
    }
}
