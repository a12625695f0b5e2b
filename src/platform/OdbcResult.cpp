/*
 * Reads typed values out of a fetched TOdbcResult. ValueOf locates a cell with bounds checks and
 * rejects NULL, Text and Int64 convert it, and ColumnOf maps a name to its position. Failures are
 * raised as TOdbcError with SQLSTATE codes.
 */
#include "platform/OdbcResult.h"
#include "platform/SameText.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

namespace zz {

namespace {

const TOdbcValue::value_type& ValueOf(const TOdbcResult& Result, std::size_t Row,
                                      std::size_t Column) {
    // at() throws std::out_of_range, not TOdbcError, for a row or column past the end.
    const TOdbcValue& Value = Result.Rows.at(Row).at(Column);
    if (!Value)
        throw TOdbcError("22002", 0, "NULL in column " + Result.Columns.at(Column));
    return *Value;
}

// The server's conversion to an integer allows blanks around the number.
std::string_view TrimBlanks(std::string_view Text) {
    const auto First = Text.find_first_not_of(' ');
    if (First == std::string_view::npos)
        return {};
    // Only spaces are trimmed: " 12 " gives "12", and an all-blank text gives an empty view, which
    // from_chars then rejects as not an integer.
    return Text.substr(First, Text.find_last_not_of(' ') - First + 1);
}

} // namespace

std::size_t TOdbcResult::ColumnOf(std::string_view Name) const {
    // Column names compare as the server's default collation does for ASCII letters; the names
    // asked for here are all ASCII.
    const auto Found = std::find_if(Columns.begin(), Columns.end(), [&](const std::string& Column) {
        return SameText(Column, Name);
    });
    if (Found == Columns.end())
        throw TOdbcError("42S22", 0, "Column not found: " + std::string(Name));
    // When names repeat, the first matching column wins.
    return static_cast<std::size_t>(Found - Columns.begin());
}

std::string TOdbcResult::Text(std::size_t Row, std::size_t Column) const {
    const auto& Cell = ValueOf(*this, Row, Column);
    if (const auto* Number = std::get_if<std::int64_t>(&Cell))
        return std::to_string(*Number);
    return std::get<std::string>(Cell);
}

std::int64_t TOdbcResult::Int64(std::size_t Row, std::size_t Column) const {
    const auto& Cell = ValueOf(*this, Row, Column);
    if (const auto* Number = std::get_if<std::int64_t>(&Cell))
        return *Number;
    const std::string_view Digits = TrimBlanks(std::get<std::string>(Cell));
    std::int64_t Value = 0;
    // from_chars takes an optional leading '-' but no '+', and all digits must be consumed: "12x"
    // fails with 22018, and "99999999999999999999" fails with 22003.
    const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
    if (Error == std::errc::result_out_of_range)
        throw TOdbcError("22003", 0, "Numeric value out of range in column " + Columns.at(Column));
    if (Error != std::errc() || End != Digits.data() + Digits.size())
        throw TOdbcError("22018", 0, "Not an integer in column " + Columns.at(Column));
    return Value;
}

} // namespace zz
