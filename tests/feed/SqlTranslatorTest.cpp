/*
 * Tests TranslateSql, which turns SQL Server text into SQLite statements. It returns either a list
 * of SqlStatement values, each with IsQuery, the SQLite text, the tables it reads and an optional
 * TextSize, or a SqlError carrying a SQL Server error number and message. The parameterized suite
 * feeds it the notifier's two query texts, with and without the filters they get appended, plus
 * several syntax variants, and compares the exact output. Further tests cover statements that are
 * not queries, lists of statements, SET TEXTSIZE and error reporting.
 */
#include "feed/SqlTranslator.h"

#include "NotifierQueries.h"

#include <gtest/gtest.h>

#include <optional>

namespace zz {
namespace {

const std::string& Updates = test::UpdatesQueryText;
const std::string& Virus = test::VirusQueryText;

// The expected output keeps one space between tokens. The date comparison becomes
// strftime('%m/%d/%Y') of the column against local now, which is what the SpacingAndCase case
// shows for the CONVERT(..., 101) form.
const std::string UpdatesSqlite =
    "SELECT DISTINCT U . ID , U . Title , U . Alert FROM tbl_Updates U INNER JOIN tbl_UpdatesOS "
    "UOS ON U . ID = UOS . UpdateID INNER JOIN tbl_OS ON UOS . OSID = tbl_OS . ID WHERE ( "
    "strftime('%m/%d/%Y', U . DateAdded) = strftime('%m/%d/%Y', datetime('now', 'localtime')) )";
const std::string VirusSqlite =
    "SELECT Title , Alert , ID FROM tbl_Viruses Where strftime('%m/%d/%Y', DateAdded) = "
    "strftime('%m/%d/%Y', datetime('now', 'localtime'))";

// Name becomes the gtest name suffix through the lambda that ends the instantiation. Tables lists
// the expected tables in sorted order, not the order they appear in the query, as
// SubqueryAndCommaList shows.
struct QueryCase {
    std::string Name;
    std::string Text;
    std::string Sqlite;
    std::vector<std::string> Tables;
};

// Schema prefixes are stripped from these names, so only the bare table names are expected.
const std::vector<std::string> UpdateTables{"tbl_OS", "tbl_Updates", "tbl_UpdatesOS"};
const std::vector<std::string> VirusTables{"tbl_Viruses"};

class TranslateQueryTest : public testing::TestWithParam<QueryCase> {};

// Each case must become exactly one query. The streamed std::get<SqlError> is evaluated only when
// the assertion fails, so it can't throw on success.
TEST_P(TranslateQueryTest, BecomesOneSqliteQuery) {
    const QueryCase& Case = GetParam();
    const auto Result = TranslateSql(Case.Text);
    ASSERT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(Result))
        << std::get<SqlError>(Result).Message;
    const auto& Statements = std::get<std::vector<SqlStatement>>(Result);
    ASSERT_EQ(Statements.size(), 1u);
    EXPECT_TRUE(Statements[0].IsQuery);
    EXPECT_EQ(Statements[0].Sqlite, Case.Sqlite);
    EXPECT_EQ(Statements[0].Tables, Case.Tables);
}

// The cases show what the translator rewrites. It drops the dbo/DBO schema, and the zarevazura
// catalog, from table names. It turns brackets into double quotes, removes both comment styles,
// drops the N prefix while keeping doubled quotes, and ignores FROM inside strings. CONVERT
// without a style becomes CAST to INTEGER or TEXT. It keeps keyword case, normalizes whitespace,
// and passes large numbers such as 4294967295 through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Queries, TranslateQueryTest,
    testing::Values(
        QueryCase{"UpdatesBase", Updates, UpdatesSqlite, UpdateTables},
        QueryCase{"UpdatesWithOSFilter", Updates + " AND (UOS.OSID IN (2,6,8,9,10)) ",
                  UpdatesSqlite + " AND ( UOS . OSID IN ( 2 , 6 , 8 , 9 , 10 ) )", UpdateTables},
        QueryCase{"UpdatesWithExclusionAndOSFilter",
                  Updates + " AND (NOT (U.ID IN (17,23)))  AND (UOS.OSID IN (9,10)) ",
                  UpdatesSqlite +
                      " AND ( NOT ( U . ID IN ( 17 , 23 ) ) ) AND ( UOS . OSID IN ( 9 , 10 ) )",
                  UpdateTables},
        QueryCase{"VirusBase", Virus, VirusSqlite, VirusTables},
        QueryCase{"VirusWithExclusion", Virus + " AND (NOT (ID IN (5,4294967295))) ",
                  VirusSqlite + " AND ( NOT ( ID IN ( 5 , 4294967295 ) ) )", VirusTables},
        QueryCase{"SpacingAndCase",
                  "select title from DBO.TBL_VIRUSES where convert ( NVARCHAR(30) ,\n\tDateAdded "
                  ", 101 )= CONVERT(Char,getdate ( ),101)",
                  "select title from TBL_VIRUSES where strftime('%m/%d/%Y', DateAdded) = "
                  "strftime('%m/%d/%Y', datetime('now', 'localtime'))",
                  VirusTables},
        QueryCase{"BracketsCatalogAndComments",
                  "SELECT [Title] /* the name */ FROM [zarevazura].[dbo].[tbl_OS] -- all\n",
                  "SELECT \"Title\" FROM \"tbl_OS\"",
                  {"tbl_OS"}},
        QueryCase{"StringsAreNotTables",
                  "SELECT N'FROM nosuch', 'it''s' FROM tbl_OS",
                  "SELECT 'FROM nosuch' , 'it''s' FROM tbl_OS",
                  {"tbl_OS"}},
        QueryCase{"SubqueryAndCommaList",
                  "SELECT ID FROM tbl_OS, dbo.tbl_Viruses V WHERE ID IN (SELECT UpdateID FROM "
                  "tbl_UpdatesOS)",
                  "SELECT ID FROM tbl_OS , tbl_Viruses V WHERE ID IN ( SELECT UpdateID FROM "
                  "tbl_UpdatesOS )",
                  {"tbl_OS", "tbl_UpdatesOS", "tbl_Viruses"}},
        QueryCase{"ConvertWithoutStyle",
                  "SELECT CONVERT(int, '7'), CONVERT(varchar, 7)",
                  "SELECT CAST('7' AS INTEGER) , CAST(7 AS TEXT)",
                  {}}),
    [](const testing::TestParamInfo<QueryCase>& Info) { return Info.param.Name; });

// SET, USE and transaction keywords are accepted as statements that are not queries. Several SET
// lines make one statement, while semicolons split statements. Empty text, or text holding only a
// comment and semicolons, yields no statements at all.
TEST(TranslateSqlTest, HarmlessStatementsAndStatementLists) {
    const struct {
        std::string Text;
        std::vector<bool> Queries;
    } Cases[] = {
        {"set textsize 2147483647\nset quoted_identifier on\nset ansi_nulls on\n", {false}},
        {"USE zarevazura", {false}},
        {"begin transaction; commit", {false, false}},
        {"SELECT 1; SELECT ID FROM tbl_OS;", {true, true}},
        {"", {}},
        {" -- nothing\n ; ", {}},
    };
    for (const auto& [Text, Queries] : Cases) {
        const auto Result = TranslateSql(Text);
        ASSERT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(Result)) << Text;
        const auto& Statements = std::get<std::vector<SqlStatement>>(Result);
        ASSERT_EQ(Statements.size(), Queries.size()) << Text;
        for (std::size_t I = 0; I < Queries.size(); ++I)
            EXPECT_EQ(Statements[I].IsQuery, Queries[I]) << Text;
    }
}

// Every case parses as one non-query statement. Only the last TEXTSIZE in a run of SETs counts, so
// 64512 wins over 2147483647. A negative value, an overflowing value, a variable, or a statement
// that isn't SET all leave TextSize empty instead of failing.
TEST(TranslateSqlTest, SetTextSizeIsTakenFromAStatementOfSets) {
    const struct {
        std::string Text;
        std::optional<std::size_t> Size;
    } Cases[] = {
        {"set textsize 1000 ", 1000},
        {"SET TEXTSIZE 0", 0},
        {"set textsize 2147483647\nset quoted_identifier on\nset textsize 64512\n", 64512},
        {"set ansi_nulls on", std::nullopt},
        {"set textsize -1", std::nullopt},
        {"set textsize 99999999999999999999999", std::nullopt},
        {"set textsize @size", std::nullopt},
        {"use textsize", std::nullopt},
    };
    for (const auto& [Text, Size] : Cases) {
        const auto Result = TranslateSql(Text);
        ASSERT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(Result)) << Text;
        const auto& Statements = std::get<std::vector<SqlStatement>>(Result);
        ASSERT_EQ(Statements.size(), 1u) << Text;
        EXPECT_FALSE(Statements[0].IsQuery) << Text;
        EXPECT_EQ(Statements[0].TextSize, Size) << Text;
    }
}

TEST(TranslateSqlTest, ErrorsInSqlServerTerms) {
    const struct {
        std::string Text;
        std::int32_t Number;
        std::string Message;
    } Cases[] = {
        {"SELECT * FROM nosuchtable", 208, "Invalid object name 'nosuchtable'."},
        {"SELECT * FROM dbo.nosuch", 208, "Invalid object name 'dbo.nosuch'."},
        {"SELECT * FROM sales.tbl_Updates", 208, "Invalid object name 'sales.tbl_Updates'."},
        {"SELECT * FROM other.dbo.tbl_OS", 208, "Invalid object name 'other.dbo.tbl_OS'."},
        {"SELECT 1 FROM tbl_OS JOIN nope ON 1 = 1", 208, "Invalid object name 'nope'."},
        {"SELECT ID FROM tbl_OS WHERE ID IN (SELECT x FROM gone)", 208,
         "Invalid object name 'gone'."},
        {"blah blah", 102, "Incorrect syntax near 'blah'."},
        {"DELETE FROM tbl_Updates", 102, "Incorrect syntax near 'DELETE'."},
        {"SELECT ID FROM tbl_OS WHERE ID = ?", 102, "Incorrect syntax near '?'."},
        {"\x01\x02garbage", 102, "Incorrect syntax near '\x01'."},
        {"SELECT CONVERT(varchar, GETDATE(), 120)", 102, "Incorrect syntax near '120'."},
        {"SELECT CONVERT(varchar GETDATE())", 102, "Incorrect syntax near 'varchar'."},
        {"SELECT CONVERT(blob, 1)", 243, "Type blob is not a defined system type."},
        {"SELECT 'open", 105, "Unclosed quotation mark after the character string 'open'."},
        {"SELECT [open", 105, "Unclosed quotation mark after the character string 'open'."},
        {"SELECT 1 /* /* */", 113, "Missing end comment mark '*/'."},
        {"SELECT @x", 137, "Must declare the scalar variable \"@x\"."},
    };
    for (const auto& [Text, Number, Message] : Cases) {
        const auto Result = TranslateSql(Text);
        ASSERT_TRUE(std::holds_alternative<SqlError>(Result)) << Text;
        EXPECT_EQ(std::get<SqlError>(Result).Number, Number) << Text;
        EXPECT_EQ(std::get<SqlError>(Result).Message, Message) << Text;
    }
}

} // namespace
} // namespace zz
