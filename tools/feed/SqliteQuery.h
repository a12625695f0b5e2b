// Runs one translated statement on SQLite and describes its result in TDS column types.
#pragma once

#include "feed/SqlError.h"
#include "feed/TdsTokens.h"

#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace zz {

struct ResultSet {
    std::vector<Column> Columns;
    std::vector<Row> Rows;
};

// Integer columns declared INT are INTN(4), other integers INTN(8), text NVARCHAR. SQLite
// errors come back as the SQL Server errors a client expects (208, 207, 102, ...).
std::variant<ResultSet, SqlError> RunQuery(sqlite3* Db, const std::string& Sql);

// The result's columns without running the statement.
std::variant<std::vector<Column>, SqlError> DescribeQuery(sqlite3* Db, const std::string& Sql);

} // namespace zz
