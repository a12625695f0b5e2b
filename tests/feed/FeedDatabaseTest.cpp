/*
 * Checks the feed's SQL path end to end on a fixture database. T-SQL text is translated by
 * TranslateSql and run by RunQuery on the database handle, and the rows, column types and errors
 * that come back are compared with what SQL Server gives. Query and IDs are the helpers most tests
 * share, and Query turns any SqlError into an exception so a failing query stops the test with its
 * message. Further tests check that FeedDatabase refuses bad rows and dates, and that creating the
 * schema again keeps the data.
 */
#include "feed/FeedDatabase.h"
#include "feed/SqlTranslator.h"
#include "feed/SqliteQuery.h"

#include "FeedFixture.h"
#include "NotifierQueries.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zz {
namespace {

// Only the first translated statement runs. std::get throws std::bad_variant_access when
// TranslateSql returns anything other than a statement list, and at(0) throws std::out_of_range
// when the list is empty, so a translation failure also ends the test.
ResultSet Query(FeedDatabase& Db, const std::string& TSql) {
    const auto Statements = std::get<std::vector<SqlStatement>>(TranslateSql(TSql));
    auto Result = RunQuery(Db.Handle(), Statements.at(0).Sqlite);
    if (auto* Error = std::get_if<SqlError>(&Result))
        throw std::runtime_error(Error->Message);
    return std::get<ResultSet>(Result);
}

std::string Repeat(std::string_view Piece, std::size_t Times) {
    std::string Text;
    for (std::size_t I = 0; I < Times; ++I)
        Text += Piece;
    return Text;
}

// Reads Column of each row as a 64-bit integer, so a NULL or text cell throws
// std::bad_variant_access. Sorting makes the comparison independent of row order. Duplicates are
// kept, so a row returned twice shows up as a mismatch.
std::vector<std::int64_t> IDs(const ResultSet& Set, std::size_t Column) {
    std::vector<std::int64_t> Out;
    for (const Row& R : Set.Rows)
        Out.push_back(std::get<std::int64_t>(R[Column]));
    std::sort(Out.begin(), Out.end());
    return Out;
}

// Only today's rows pass the date condition: updates 1, 2 and 4294967297, and viruses 1 and 7.
// Update 3 and virus 2 are yesterday's, and update 5 is tomorrow's. With OSID IN (9) only update 1
// remains, since 3 and 5, the other updates on OS 9, fall on other days. The virus query puts ID
// in column 2, the updates query in column 0.
TEST(FeedQueryTest, TheNotifierQueriesSeeTodayOnly) {
    test::FeedFixture Feed;
    const struct {
        std::string Text;
        std::size_t IDColumn;
        std::vector<std::int64_t> Expected;
    } Cases[] = {
        {test::UpdatesQueryText + " AND (UOS.OSID IN (1,9,10)) ", 0, {1, 2, 4294967297}},
        {test::UpdatesQueryText + " AND (UOS.OSID IN (9)) ", 0, {1}},
        {test::UpdatesQueryText + " AND (NOT (U.ID IN (1,2)))  AND (UOS.OSID IN (1,9,10)) ",
         0,
         {4294967297}},
        {test::VirusQueryText, 2, {1, 7}},
        {test::VirusQueryText + " AND (NOT (ID IN (7))) ", 2, {1}},
    };
    for (const auto& [Text, Column, Expected] : Cases)
        EXPECT_EQ(IDs(Query(Feed.Writer(), Text), Column), Expected) << Text;
}

// Update 1 is linked to both OS 9 and OS 10, so the join yields it twice. DISTINCT must collapse
// it to one row, because IDs would keep a second 1.
TEST(FeedQueryTest, AnUpdateForTwoSelectedSystemsComesOnce) {
    test::FeedFixture Feed;
    const ResultSet Set =
        Query(Feed.Writer(), test::UpdatesQueryText + " AND (UOS.OSID IN (9,10)) ");
    EXPECT_EQ(IDs(Set, 0), (std::vector<std::int64_t>{1, 4294967297}));
}

// Table columns take the type of their declared column and are not nullable. Expression columns
// are typed from their values: count(*) as BigInt and 1.5 as Float, and a NULL literal makes its
// column nullable. The count of 11 is the number of tbl_OS rows the fixture holds.
TEST(FeedQueryTest, ColumnTypesFollowTheTables) {
    test::FeedFixture Feed;
    const ResultSet Set =
        Query(Feed.Writer(), "SELECT ID, Title, Alert, DateAdded FROM tbl_Viruses");
    ASSERT_EQ(Set.Columns.size(), 4u);
    EXPECT_EQ(Set.Columns[0].Type, ColumnType::BigInt);
    EXPECT_EQ(Set.Columns[1].Type, ColumnType::NVarChar);
    EXPECT_EQ(Set.Columns[2].Type, ColumnType::Int);
    EXPECT_EQ(Set.Columns[3].Type, ColumnType::NVarChar);
    for (const Column& C : Set.Columns)
        EXPECT_FALSE(C.Nullable) << C.Name;
    EXPECT_EQ(Set.Columns[1].Name, "Title");

    const ResultSet Expressions = Query(Feed.Writer(), "SELECT count(*), 1.5, NULL FROM tbl_OS");
    EXPECT_EQ(Expressions.Columns[0].Type, ColumnType::BigInt);
    EXPECT_EQ(Expressions.Columns[1].Type, ColumnType::Float);
    EXPECT_TRUE(Expressions.Columns[2].Nullable);
    EXPECT_EQ(std::get<std::int64_t>(Expressions.Rows[0][0]), 11);
}

// The column type is taken from the values in every row, not from the declaration. The added virus
// (ID 100) has Alert 2147483647, the largest 32-bit value, so the column stays Int. Setting virus
// 2's Alert to 4294967296, which no longer fits 32 bits, widens the column to BigInt, and a text
// value widens it further to NVarChar.
TEST(FeedQueryTest, ValuesThatDoNotFitTheirColumnWidenIt) {
    test::FeedFixture Feed;
    auto AlertType = [&] {
        return Query(Feed.Writer(), "SELECT Alert FROM tbl_Viruses").Columns[0].Type;
    };
    auto Set = [&](const char* Sql) {
        ASSERT_EQ(sqlite3_exec(Feed.Writer().Handle(), Sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    Feed.Writer().AddVirus({"Huge", 2147483647, test::LocalDay(0) + " 01:00:00", 100});
    EXPECT_EQ(AlertType(), ColumnType::Int);
    Set("UPDATE tbl_Viruses SET Alert = 4294967296 WHERE ID = 2");
    EXPECT_EQ(AlertType(), ColumnType::BigInt);
    Set("UPDATE tbl_Viruses SET Alert = 'high' WHERE ID = 2");
    EXPECT_EQ(AlertType(), ColumnType::NVarChar);
}

// Each case uses its own fixture because every case adds a virus with the same ID 100. Length is
// counted in UTF-16 units, not bytes. Each euro sign is 3 bytes but one unit, so 4000 of them stay
// at the NVarChar limit. Each emoji is two units, so 2001 of them make 4002 and need NVarCharMax.
TEST(FeedQueryTest, ATextLongerThanNVarCharTakesMakesItsColumnNVarCharMax) {
    const struct {
        std::string Title;
        ColumnType Type;
    } Cases[] = {
        {std::string(4000, 'a'), ColumnType::NVarChar},
        {std::string(4001, 'a'), ColumnType::NVarCharMax},
        {Repeat("\xE2\x82\xAC", 4000), ColumnType::NVarChar},        // 12000 bytes, 4000 units
        {Repeat("\xF0\x9F\x98\x80", 2001), ColumnType::NVarCharMax}, // 4002 units
        {std::string(5'000'000, 'a'), ColumnType::NVarCharMax},
    };
    for (const auto& [Title, Type] : Cases) {
        test::FeedFixture Feed;
        Feed.Writer().AddVirus({Title, 2, test::LocalDay(0) + " 01:00:00", 100});
        const ResultSet Set = Query(Feed.Writer(), "SELECT Title FROM tbl_Viruses");
        EXPECT_EQ(Set.Columns[0].Type, Type) << Title.size();
    }
}

// The text goes straight to RunQuery without translation, so LEN reaches SQLite as written and its
// error is mapped to number 195. A qualified name reports only its column part. ID is ambiguous
// because both tables have one. A missing select list and a missing table name both report the
// token FROM.
TEST(FeedQueryTest, SqliteErrorsBecomeSqlServerErrors) {
    test::FeedFixture Feed;
    const struct {
        std::string Sql;
        std::int32_t Number;
        std::string Message;
    } Cases[] = {
        {"SELECT Nope FROM tbl_OS", 207, "Invalid column name 'Nope'."},
        {"SELECT U.Nope FROM tbl_Updates U", 207, "Invalid column name 'Nope'."},
        {"SELECT ID FROM tbl_Updates, tbl_Viruses", 209, "Ambiguous column name 'ID'."},
        {"SELECT LEN(Name) FROM tbl_OS", 195, "'LEN' is not a recognized built-in function name."},
        {"SELECT FROM tbl_OS", 102, "Incorrect syntax near 'FROM'."},
        {"SELECT ID FROM", 102, "Incorrect syntax near 'FROM'."},
    };
    for (const auto& [Sql, Number, Message] : Cases) {
        const auto Result = RunQuery(Feed.Writer().Handle(), Sql);
        ASSERT_TRUE(std::holds_alternative<SqlError>(Result)) << Sql;
        EXPECT_EQ(std::get<SqlError>(Result).Number, Number) << Sql;
        EXPECT_EQ(std::get<SqlError>(Result).Message, Message) << Sql;
    }
}

// Each add throws for its own reason: virus 7 already exists in the fixture, OS 12 is not in
// tbl_OS, and 30 February does not exist. The update list shows that the refused update left no
// row behind. The next virus gets ID 8, one above the fixture's highest virus, so none of the
// refused adds took an ID.
TEST(FeedDatabaseTest, RefusesBadRows) {
    test::FeedFixture Feed;
    const std::string Today = test::LocalDay(0) + " 12:00:00";
    EXPECT_THROW(Feed.Writer().AddVirus({"dup", 1, Today, 7}), std::runtime_error);
    EXPECT_THROW(Feed.Writer().AddUpdate({"no such OS", 1, Today, std::nullopt}, {12}),
                 std::runtime_error);
    EXPECT_THROW(Feed.Writer().AddVirus({"bad date", 1, "2024-02-30 10:00:00", std::nullopt}),
                 std::runtime_error);
    EXPECT_EQ(IDs(Query(Feed.Writer(), "SELECT ID FROM tbl_Updates"), 0),
              (std::vector<std::int64_t>{1, 2, 3, 5, 4294967297}))
        << "a refused update leaves no row behind";
    EXPECT_EQ(Feed.Writer().AddVirus({"next", 1, Today, std::nullopt}), 8);
}

// Only the exact form "YYYY-MM-DD HH:MM:SS" with a real calendar date passes. 29 February is
// accepted in 2024 and refused in 2023. A date alone, a T separator, month 13, trailing characters
// and the empty string are all refused.
TEST(FeedDatabaseTest, DateValidation) {
    const std::pair<const char*, bool> Cases[] = {
        {"2024-05-01 10:00:00", true},   {"2024-02-29 23:59:59", true},
        {"2023-02-29 10:00:00", false},  {"2024-05-01", false},
        {"2024-05-01T10:00:00", false},  {"2024-13-01 10:00:00", false},
        {"2024-05-01 10:00:00x", false}, {"", false},
    };
    for (const auto& [Text, Valid] : Cases)
        EXPECT_EQ(IsValidDateTime(Text), Valid) << Text;
}

// The fixture has already created the schema and added its rows, so a second CreateSchema must
// leave the 11 OS rows and 3 viruses in place.
TEST(FeedDatabaseTest, InitialisingTwiceKeepsTheRows) {
    test::FeedFixture Feed;
    Feed.Writer().CreateSchema();
    EXPECT_TRUE(Feed.Writer().HasSchema());
    EXPECT_EQ(Query(Feed.Writer(), "SELECT ID FROM tbl_OS").Rows.size(), 11u);
    EXPECT_EQ(Query(Feed.Writer(), "SELECT ID FROM tbl_Viruses").Rows.size(), 3u);
}

} // namespace
} // namespace zz
