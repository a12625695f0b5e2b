/*
 * Runs one translated SELECT on SQLite and shapes the answer for SQL Server clients. Prepare
 * accepts only a single read-only statement and turns SQLite's error messages into SQL Server
 * errors through Translate. Describe takes each column's name, a type from its declared type and
 * nullability from table metadata. RunQuery then steps all rows into Values and only afterwards
 * settles each column type with FittingType and WideEnough, because the right type depends on
 * every row; DescribeQuery stops after Describe.
 */
#include "feed/SqliteQuery.h"

#include "feed/Ucs2.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace zz {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Text between Prefix and the end of Message, or nothing when Message does not start so.
std::optional<std::string> After(std::string_view Message, std::string_view Prefix) {
    if (!Message.starts_with(Prefix))
        return std::nullopt;
    return std::string(Message.substr(Prefix.size()));
}

std::string LastWord(std::string_view Sql) {
    // Returns the last blank-separated word: "SELECT a FROM " gives FROM, and text made only of
    // blanks gives an empty string.
    const std::size_t End = Sql.find_last_not_of(" \t\r\n");
    if (End == std::string_view::npos)
        return "";
    const std::size_t Start = Sql.find_last_of(" \t\r\n", End);
    return std::string(Sql.substr(Start == std::string_view::npos ? 0 : Start + 1,
                                  End - (Start == std::string_view::npos ? 0 : Start + 1) + 1));
}

SqlError Translate(std::string_view Message, std::string_view Sql) {
    if (auto Table = After(Message, "no such table: "))
        return SqlError::InvalidObject(*Table);
    if (auto Name = After(Message, "no such column: ")) {
        // SQLite may qualify the column with its table, as in t.Name; only the part after the last
        // dot is reported, so this gives error 207 for Name.
        const std::size_t Dot = Name->rfind('.');
        return {207, "Invalid column name '" +
                         (Dot == std::string::npos ? *Name : Name->substr(Dot + 1)) + "'."};
    }
    if (auto Name = After(Message, "ambiguous column name: "))
        return {209, "Ambiguous column name '" + *Name + "'."};
    if (auto Name = After(Message, "no such function: "))
        return {195, "'" + *Name + "' is not a recognized built-in function name."};
    if (auto Near = After(Message, "near \"")) {
        const std::size_t Quote = Near->find("\": syntax error");
        if (Quote != std::string::npos)
            return SqlError::SyntaxNear(Near->substr(0, Quote));
    }
    if (Message == "incomplete input")
        return SqlError::SyntaxNear(LastWord(Sql));
    // A message with no mapping keeps SQLite's own text under error 50000.
    return {50000, "The statement could not be run: " + std::string(Message)};
}

std::variant<Statement, SqlError> Prepare(sqlite3* Db, const std::string& Sql) {
    sqlite3_stmt* Raw = nullptr;
    const char* Tail = nullptr;
    const int Status =
        sqlite3_prepare_v2(Db, Sql.c_str(), static_cast<int>(Sql.size() + 1), &Raw, &Tail);
    // The handle is wrapped before the status is checked, so it is finalized on every return,
    // including the failed ones.
    Statement S(Raw, &sqlite3_finalize);
    if (Status != SQLITE_OK)
        return Translate(sqlite3_errmsg(Db), Sql);
    // The translator hands over exactly one SELECT; anything else is refused here too.
    const std::string_view Rest(Tail);
    // A null statement comes from text that holds no statement. A writing statement, or any
    // non-blank text after the first statement, is refused as a syntax error near the last word.
    if (!S || !sqlite3_stmt_readonly(S.get()) ||
        Rest.find_first_not_of(" \t\r\n") != std::string_view::npos)
        return SqlError::SyntaxNear(LastWord(Sql));
    return S;
}

std::optional<ColumnType> DeclaredType(const char* Declared) {
    if (!Declared)
        return std::nullopt;
    std::string Upper(Declared);
    std::ranges::transform(Upper, Upper.begin(),
                           [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
    // Declared types match as whole words, ignoring case. INT, INTEGER or BIGINT and REAL, FLOAT
    // or DOUBLE give numbers, and anything else declared, such as TEXT or VARCHAR(50), gives
    // NVarChar. An expression has no declared type, and Describe records that in Declared.
    if (Upper == "INT")
        return ColumnType::Int;
    if (Upper == "INTEGER" || Upper == "BIGINT")
        return ColumnType::BigInt;
    if (Upper == "REAL" || Upper == "FLOAT" || Upper == "DOUBLE")
        return ColumnType::Float;
    return ColumnType::NVarChar;
}

// Table columns are nullable unless declared NOT NULL or primary key; expressions always.
bool IsNullable(sqlite3* Db, sqlite3_stmt* S, int I) {
    const char* Table = sqlite3_column_table_name(S, I);
    const char* Origin = sqlite3_column_origin_name(S, I);
    int NotNull = 0;
    int PrimaryKey = 0;
    // Expressions have no origin table or column, and a failed metadata lookup is treated the same
    // way, so both count as nullable.
    if (!Table || !Origin ||
        sqlite3_table_column_metadata(Db, sqlite3_column_database_name(S, I), Table, Origin,
                                      nullptr, nullptr, &NotNull, &PrimaryKey,
                                      nullptr) != SQLITE_OK)
        return true;
    return !NotNull && !PrimaryKey;
}

struct Described {
    std::vector<Column> Columns;
    std::vector<bool> Declared;
};

Described Describe(sqlite3* Db, sqlite3_stmt* S) {
    Described Result;
    for (int I = 0; I < sqlite3_column_count(S); ++I) {
        const std::optional<ColumnType> Type = DeclaredType(sqlite3_column_decltype(S, I));
        Result.Columns.push_back(
            {sqlite3_column_name(S, I), Type.value_or(ColumnType::NVarChar), IsNullable(Db, S, I)});
        Result.Declared.push_back(Type.has_value());
    }
    return Result;
}

Value ReadValue(sqlite3_stmt* S, int I) {
    switch (sqlite3_column_type(S, I)) {
    case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(S, I)};
    case SQLITE_FLOAT:
        return sqlite3_column_double(S, I);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        // Text and blob values are both read as raw bytes with their length, so an embedded NUL
        // does not cut the string. A null pointer for an empty value becomes an empty string.
        const auto* Text = reinterpret_cast<const char*>(sqlite3_column_blob(S, I));
        return std::string(Text ? Text : "", static_cast<std::size_t>(sqlite3_column_bytes(S, I)));
    }
    }
}

// SQLite keeps any value in any column: the column's type follows what the rows hold, so
// that every value can be sent as declared.
ColumnType FittingType(ColumnType Type, bool Declared, const std::vector<Row>& Rows,
                       std::size_t I) {
    for (const Row& R : Rows) {
        const Value& V = R[I];
        if (std::holds_alternative<std::monostate>(V))
            continue;
        // An undeclared column takes the kind of its first non-NULL value; NULLs never change the
        // type.
        if (!Declared) {
            Type = std::holds_alternative<std::int64_t>(V) ? ColumnType::BigInt
                   : std::holds_alternative<double>(V)     ? ColumnType::Float
                                                           : ColumnType::NVarChar;
            Declared = true;
        }
        const bool Integer = std::holds_alternative<std::int64_t>(V);
        // After that the type only widens: an integer column holding a non-integer, or a float
        // column holding text, becomes NVarChar. For NULL, 5, 2.5 in an expression column, the
        // type is BigInt after 5 and NVarChar after 2.5.
        if ((Type == ColumnType::Int || Type == ColumnType::BigInt) && !Integer)
            return ColumnType::NVarChar;
        if (Type == ColumnType::Float && !Integer && !std::holds_alternative<double>(V))
            return ColumnType::NVarChar;
        // A value outside the 32-bit range, such as 3000000000, moves an INT column to BigInt.
        if (Type == ColumnType::Int) {
            const std::int64_t N = std::get<std::int64_t>(V);
            if (N < std::numeric_limits<std::int32_t>::min() ||
                N > std::numeric_limits<std::int32_t>::max())
                Type = ColumnType::BigInt;
        }
    }
    return Type;
}

// A text column holding a value longer than NVARCHAR(4000) takes is declared NVARCHAR(MAX), as
// such a column is on SQL Server. A text never has more UTF-16 units than UTF-8 bytes.
ColumnType WideEnough(ColumnType Type, const std::vector<Row>& Rows, std::size_t I) {
    if (Type != ColumnType::NVarChar)
        return Type;
    for (const Row& R : Rows) {
        const auto* Text = std::get_if<std::string>(&R[I]);
        // The byte size is an upper bound on the UTF-16 length, so Utf16Length runs only for long
        // texts. For example, 6000 bytes of three-byte characters make 2000 units and stay
        // NVarChar under a limit of 4000.
        if (Text && Text->size() > MaxNVarCharChars && Utf16Length(*Text) > MaxNVarCharChars)
            return ColumnType::NVarCharMax;
    }
    return Type;
}

} // namespace

std::variant<ResultSet, SqlError> RunQuery(sqlite3* Db, const std::string& Sql) {
    auto Prepared = Prepare(Db, Sql);
    if (auto* Error = std::get_if<SqlError>(&Prepared))
        return *Error;
    sqlite3_stmt* S = std::get<Statement>(Prepared).get();
    Described Shape = Describe(Db, S);
    ResultSet Result;
    const int Count = sqlite3_column_count(S);
    int Status = SQLITE_ROW;
    while ((Status = sqlite3_step(S)) == SQLITE_ROW) {
        Row R;
        for (int I = 0; I < Count; ++I)
            R.push_back(ReadValue(S, I));
        Result.Rows.push_back(std::move(R));
    }
    // A failure while stepping is translated like a prepare error, and the rows read so far are
    // discarded.
    if (Status != SQLITE_DONE)
        return Translate(sqlite3_errmsg(Db), Sql);
    for (std::size_t I = 0; I < Shape.Columns.size(); ++I)
        Shape.Columns[I].Type = WideEnough(
            FittingType(Shape.Columns[I].Type, Shape.Declared[I], Result.Rows, I), Result.Rows, I);
    Result.Columns = std::move(Shape.Columns);
    return Result;
}

std::variant<std::vector<Column>, SqlError> DescribeQuery(sqlite3* Db, const std::string& Sql) {
    auto Prepared = Prepare(Db, Sql);
    if (auto* Error = std::get_if<SqlError>(&Prepared))
        return *Error;
    return Describe(Db, std::get<Statement>(Prepared).get()).Columns;
}

} // namespace zz
