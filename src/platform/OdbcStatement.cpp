#include "platform/OdbcStatement.h"

#include "platform/OdbcError.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zz {

TOdbcStatement::TOdbcStatement(const TOdbcConnection& Connection) : Owner(Connection) {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, Connection.Handle(), &Stmt), SQL_HANDLE_DBC,
              Connection.Handle());
}

TOdbcStatement::~TOdbcStatement() {
    // Disconnecting has freed the handle already.
    if (Owner.IsOpen())
        SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
}

void TOdbcStatement::SetQueryTimeout(std::chrono::seconds Timeout) {
    CheckOdbc(SQLSetStmtAttr(Stmt, SQL_ATTR_QUERY_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(Timeout.count())),
                             0),
              SQL_HANDLE_STMT, Stmt);
}

void TOdbcStatement::LimitText(std::size_t Bytes) {
    TextLimit = Bytes;
}

TOdbcResult TOdbcStatement::Open(const std::string& SQL) {
    auto* Text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(SQL.c_str()));
    CheckOdbc(SQLPrepare(Stmt, Text, SQL_NTS), SQL_HANDLE_STMT, Stmt);
    CheckOdbc(SQLExecute(Stmt), SQL_HANDLE_STMT, Stmt);
    TOdbcResult Result;
    try {
        FetchRows(Result, ReadColumns(Result));
    } catch (const TOdbcError& Error) {
        Result.Failure = Error;
    }
    // Closing a cursor with unread rows makes the driver cancel the request; after a full
    // fetch it only releases the statement for the next text.
    SQLFreeStmt(Stmt, SQL_CLOSE);
    return Result;
}

// Integer columns come as binary numbers, which spares the driver a conversion to text and
// this side one back.
std::vector<bool> TOdbcStatement::ReadColumns(TOdbcResult& Result) {
    std::vector<bool> Numbers;
    SQLSMALLINT Count = 0;
    CheckOdbc(SQLNumResultCols(Stmt, &Count), SQL_HANDLE_STMT, Stmt);
    for (SQLUSMALLINT Column = 1; Column <= Count; ++Column) {
        SQLCHAR Name[256] = {};
        SQLSMALLINT NameLength = 0;
        SQLSMALLINT Type = 0;
        SQLULEN Size = 0;
        SQLSMALLINT Digits = 0;
        SQLSMALLINT Nullable = 0;
        CheckOdbc(SQLDescribeCol(Stmt, Column, Name, sizeof Name, &NameLength, &Type, &Size,
                                 &Digits, &Nullable),
                  SQL_HANDLE_STMT, Stmt);
        Result.Columns.emplace_back(reinterpret_cast<const char*>(Name));
        Numbers.push_back(Type == SQL_BIGINT || Type == SQL_INTEGER || Type == SQL_SMALLINT ||
                          Type == SQL_TINYINT);
    }
    return Numbers;
}

void TOdbcStatement::FetchRows(TOdbcResult& Result, const std::vector<bool>& Numbers) {
    for (;;) {
        const SQLRETURN Fetched = SQLFetch(Stmt);
        if (Fetched == SQL_NO_DATA)
            break;
        CheckOdbc(Fetched, SQL_HANDLE_STMT, Stmt);
        std::vector<TOdbcValue> Row;
        Row.reserve(Result.Columns.size());
        for (SQLUSMALLINT Column = 1; Column <= Result.Columns.size(); ++Column)
            Row.push_back(Numbers[Column - 1] ? ReadNumber(Column) : ReadText(Column));
        Result.Rows.push_back(std::move(Row));
    }
    // Results after the first are not read, but must be consumed before the next query.
    for (;;) {
        const SQLRETURN More = SQLMoreResults(Stmt);
        if (More == SQL_NO_DATA)
            break;
        CheckOdbc(More, SQL_HANDLE_STMT, Stmt);
    }
}

TOdbcValue TOdbcStatement::ReadNumber(unsigned short Column) {
    SQLBIGINT Value = 0;
    SQLLEN Indicator = 0;
    CheckOdbc(SQLGetData(Stmt, Column, SQL_C_SBIGINT, &Value, sizeof Value, &Indicator),
              SQL_HANDLE_STMT, Stmt);
    if (Indicator == SQL_NULL_DATA)
        return std::nullopt;
    return std::int64_t{Value};
}

// Reads a text in pieces: a long text arrives over several calls, each reporting the
// truncation (01004) until the last. Past TextLimit the rest is left unread: the driver drops
// it when the next column or row is asked for.
TOdbcValue TOdbcStatement::ReadText(unsigned short Column) {
    std::string Value;
    char Buffer[1024];
    for (;;) {
        SQLLEN Indicator = 0;
        const SQLRETURN Read =
            SQLGetData(Stmt, Column, SQL_C_CHAR, Buffer, sizeof Buffer, &Indicator);
        if (Read == SQL_NO_DATA)
            break;
        CheckOdbc(Read, SQL_HANDLE_STMT, Stmt);
        if (Indicator == SQL_NULL_DATA)
            return std::nullopt;
        const bool Truncated = Indicator == SQL_NO_TOTAL || Indicator >= SQLLEN{sizeof Buffer};
        Value.append(Buffer, Truncated ? sizeof Buffer - 1 : static_cast<std::size_t>(Indicator));
        if (Value.size() >= TextLimit) {
            Value.resize(TextLimit);
            // A row's value is kept until its record is made: only what is kept takes room.
            Value.shrink_to_fit();
            break;
        }
        if (!Truncated)
            break;
    }
    return Value;
}

} // namespace zz
