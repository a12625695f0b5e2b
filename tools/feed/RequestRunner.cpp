/*
 * Runs one request's T-SQL against the SQLite database and writes the answer as TDS tokens.
 * TranslateSql checks the whole text first, then each query goes through RunQuery, the
 * connection's faults, the TEXTSIZE cut and the TokenWriter. The TextSize reference outlives the
 * request, so a SET TEXTSIZE in one statement shortens NVARCHAR(MAX) values in every later query
 * of the session. Each error goes through Fail and ends the request.
 */
#include "feed/RequestRunner.h"

#include "feed/SameName.h"
#include "feed/SqlTranslator.h"
#include "feed/SqliteQuery.h"
#include "feed/Ucs2.h"

#include <algorithm>

namespace zz {

namespace {

constexpr std::int64_t WrongIntegerValue = 7;
constexpr std::string_view WrongTextValue = "not-a-number";

// SQL Server reports syntax-level errors at severity 15, the others at 16.
std::uint8_t SeverityOf(const SqlError& Error) {
    switch (Error.Number) {
    case 102:
    case 105:
    case 113:
    case 137:
        return 15;
    default:
        return 16;
    }
}

} // namespace

void RequestRunner::Fail(RunResult& Result, TokenWriter& W, std::uint8_t DoneToken,
                         SqlError Error) {
    // Writes an ERROR token with the severity from SeverityOf, then a DONE carrying the error
    // flag; the result is marked failed and keeps the error for the caller.
    W.Error(Error.Number, SeverityOf(Error), Error.Message);
    W.Done(DoneToken, TdsDone::Error, TdsDone::SelectCommand);
    Result.Failed = true;
    Result.Error = std::move(Error);
}

// A NULL column becomes nullable; a wrong-type column swaps text and number.
void RequestRunner::ApplyColumnFaults(std::vector<Column>& Columns) const {
    for (Column& C : Columns) {
        if (!F.NullColumn.empty() && SameName(F.NullColumn, C.Name))
            C.Nullable = true;
        if (!F.WrongTypeColumn.empty() && SameName(F.WrongTypeColumn, C.Name))
            C.Type = IsText(C.Type) ? ColumnType::Int : ColumnType::NVarChar;
    }
}

void RequestRunner::ApplyValueFaults(const std::vector<Column>& Original,
                                     std::vector<Row>& Rows) const {
    for (std::size_t I = 0; I < Original.size(); ++I) {
        const bool Null = !F.NullColumn.empty() && SameName(F.NullColumn, Original[I].Name);
        const bool Wrong =
            !F.WrongTypeColumn.empty() && SameName(F.WrongTypeColumn, Original[I].Name);
        if (!Null && !Wrong)
            continue;
        // A column named by both faults becomes NULL, because the Null test wins. Otherwise the
        // replacement is the opposite kind to the original type, which matches the swap
        // ApplyColumnFaults makes, and every row gets the same value.
        const Value Replacement = Null                       ? Value{}
                                  : IsText(Original[I].Type) ? Value{WrongIntegerValue}
                                                             : Value{std::string(WrongTextValue)};
        for (Row& R : Rows)
            R[I] = Replacement;
    }
}

// What SET TEXTSIZE leaves of the NVARCHAR(MAX) values: the first whole UTF-16 units that fit.
void RequestRunner::CutLongTexts(ResultSet& Set) const {
    if (TextSize == 0)
        return;
    for (std::size_t I = 0; I < Set.Columns.size(); ++I) {
        if (Set.Columns[I].Type != ColumnType::NVarCharMax)
            continue;
        // TextSize counts bytes and a UTF-16 unit takes two, so SET TEXTSIZE 4096 keeps at most
        // 2048 units. NULLs and numbers are left as they are.
        for (Row& R : Set.Rows)
            if (auto* Text = std::get_if<std::string>(&R[I]))
                *Text = Utf16ToUtf8(Utf8ToUtf16(*Text, TextSize / 2));
    }
}

RunResult RequestRunner::Run(std::string_view Text, TokenWriter& W, std::uint8_t DoneToken) {
    RunResult Result;
    auto Translated = TranslateSql(Text);
    if (auto* Error = std::get_if<SqlError>(&Translated)) {
        Fail(Result, W, DoneToken, *Error);
        return Result;
    }
    const auto& Statements = std::get<std::vector<SqlStatement>>(Translated);
    // A request with no statements, such as one holding only comments, still gets one DONE so the
    // answer is complete.
    if (Statements.empty())
        W.Done(DoneToken, 0);
    for (const SqlStatement& Statement : Statements) {
        if (!Statement.IsQuery) {
            if (Statement.TextSize)
                TextSize = *Statement.TextSize;
            W.Done(DoneToken, 0);
            continue;
        }
        auto Answer = RunQuery(Db, Statement.Sqlite);
        if (auto* Error = std::get_if<SqlError>(&Answer)) {
            Fail(Result, W, DoneToken, *Error);
            return Result;
        }
        ResultSet& Set = std::get<ResultSet>(Answer);
        const bool Matched = F.Matches(Statement.Tables);
        Result.FaultMatched = Result.FaultMatched || Matched;
        if (Matched) {
            // Values come first because ApplyValueFaults picks its replacement from the original
            // type, and ApplyColumnFaults would already have swapped that type.
            ApplyValueFaults(Set.Columns, Set.Rows);
            ApplyColumnFaults(Set.Columns);
        }
        // The drop applies only when the result has at least DropAfterRows rows. With a limit of 3
        // and 5 rows, three rows are sent, CutAt records the bytes written so far and no DONE
        // follows. With 2 rows the answer completes normally.
        const bool Drop = Matched && F.DropAfterRows &&
                          Set.Rows.size() >= static_cast<std::size_t>(*F.DropAfterRows);
        if (Drop)
            Set.Rows.resize(static_cast<std::size_t>(*F.DropAfterRows));
        CutLongTexts(Set);
        W.ColMetadata(Set.Columns);
        for (const Row& R : Set.Rows)
            W.RowData(Set.Columns, R);
        const std::size_t Rows = Set.Rows.size();
        Result.Results.push_back({std::move(Set.Columns), std::move(Set.Rows)});
        if (Drop) {
            Result.CutAt = W.Size();
            return Result;
        }
        W.Done(DoneToken, TdsDone::Count, TdsDone::SelectCommand, Rows);
    }
    return Result;
}

RunResult RequestRunner::Describe(std::string_view Text, TokenWriter& W) {
    RunResult Result;
    auto Translated = TranslateSql(Text);
    if (auto* Error = std::get_if<SqlError>(&Translated)) {
        Fail(Result, W, TdsDone::DoneInProc, *Error);
        return Result;
    }
    // Every statement was translated, but only the first query is described. It gets column faults
    // and no value faults, since no rows are read. With no query the answer is a bare DONEINPROC.
    for (const SqlStatement& Statement : std::get<std::vector<SqlStatement>>(Translated)) {
        if (!Statement.IsQuery)
            continue;
        auto Columns = DescribeQuery(Db, Statement.Sqlite);
        if (auto* Error = std::get_if<SqlError>(&Columns)) {
            Fail(Result, W, TdsDone::DoneInProc, *Error);
            return Result;
        }
        auto& Described = std::get<std::vector<Column>>(Columns);
        if (F.Matches(Statement.Tables))
            ApplyColumnFaults(Described);
        W.ColMetadata(Described);
        break;
    }
    W.Done(TdsDone::DoneInProc, 0);
    return Result;
}

} // namespace zz
