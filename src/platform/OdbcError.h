// Failures reported by the ODBC driver manager or driver, and the check that raises them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zz {

// A failed ODBC call: the SQLSTATE and native code of its first diagnostic record, and the
// text of all its records (the cause often sits in a later one).
class TOdbcError : public std::runtime_error {
public:
    TOdbcError(std::string SqlState, std::int32_t NativeError, const std::string& Text);

    const std::string& SqlState() const { return State; }
    std::int32_t NativeError() const { return Native; }

private:
    std::string State;
    std::int32_t Native;
};

// Throws the diagnostics of Handle as TOdbcError unless Result is SQL_SUCCESS or
// SQL_SUCCESS_WITH_INFO. HandleType is SQL_HANDLE_ENV, SQL_HANDLE_DBC or SQL_HANDLE_STMT.
void CheckOdbc(std::int16_t Result, std::int16_t HandleType, void* Handle);

} // namespace zz
