// Reaching SQL Server through the FreeTDS ODBC driver without a DSN.
#pragma once

#include "platform/OdbcEnvironment.h"

#include <string>
#include <string_view>

namespace zz {

struct TOdbcLogin {
    std::string Server; // host or address; the port is FreeTDS's (1433, or TDSPORT)
    std::string Database;
    std::string User;
    std::string Password;
};

// The name FreeTDS is registered under in odbcinst.ini.
inline constexpr std::string_view FreeTdsDriverName = "FreeTDS";

// "FreeTDS" when the driver manager has it registered, else the path of the driver library,
// which the driver manager loads directly.
std::string FreeTdsDriver(const TOdbcEnvironment& Environment);

// The connection text for Login through Driver, always speaking TDS 7.4 with UTF-8 text.
// Throws std::invalid_argument for a value FreeTDS cannot take: one that needs braces (for a
// ';', a leading '{' or surrounding blanks) but holds a '}', since FreeTDS does not unescape
// "}}".
std::string FreeTdsConnectionString(std::string_view Driver, const TOdbcLogin& Login);

} // namespace zz
