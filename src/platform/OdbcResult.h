// A query's whole result, fetched into memory before any row is read.
#pragma once

#include "platform/OdbcError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zz {

// A column value: a whole number for the server's integer types, else the driver's text
// (UTF-8); nullopt for SQL NULL.
using TOdbcValue = std::optional<std::variant<std::int64_t, std::string>>;

struct TOdbcResult {
    std::vector<std::string> Columns;
    std::vector<std::vector<TOdbcValue>> Rows;
    // Set when fetching broke off; Rows then holds the rows received before the failure.
    std::optional<TOdbcError> Failure;

    // The position of a column by name (case-insensitive, like SQL Server's names); throws
    // TOdbcError 42S22 when there is none.
    std::size_t ColumnOf(std::string_view Name) const;

    // Values by column position. Each throws TOdbcError for NULL (22002); Int64 also for text
    // that is not a whole number (22018) or does not fit in 64 bits (22003). Text gives a number
    // in decimal.
    std::string Text(std::size_t Row, std::size_t Column) const;
    std::int64_t Int64(std::size_t Row, std::size_t Column) const;
};

} // namespace zz
