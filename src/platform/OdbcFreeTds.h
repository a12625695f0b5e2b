// Reaching SQL Server through the FreeTDS ODBC driver without a DSN.
#pragma once

#include "platform/OdbcEnvironment.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zz {

// What FreeTDS asks for in PRELOGIN: encryption whenever the server offers it, or always,
// refusing before the login a server that answers it cannot encrypt.
enum class TTdsEncryption { Request, Require };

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

// How the connection is made, beyond the login. The defaults are FreeTDS's own.
struct TFreeTdsOptions {
    TTdsEncryption Encryption = TTdsEncryption::Request;
    // PEM file of the CAs the server's certificate must chain to; the certificate must also
    // name the server. Empty: FreeTDS takes any certificate.
    std::string CaFile;
    // The most bytes the server sends of each value of a long text type (varchar(max),
    // nvarchar(max), text, ntext); FreeTDS holds a whole value in memory. 0: all of it.
    std::size_t TextSize = 0;
};

// The connection text for Login through Driver, always speaking TDS 7.4 with UTF-8 text. With
// a CA file the server is named by its entry in the process's FreeTDS configuration
// (FreeTdsServerEntry), which that call adds. Throws std::invalid_argument for a value FreeTDS
// cannot take: one that needs braces (for a ';', a leading '{' or surrounding blanks) but holds
// a '}', since FreeTDS does not unescape "}}"; or a server or CA file its configuration file
// cannot carry.
std::string FreeTdsConnectionString(std::string_view Driver, const TOdbcLogin& Login,
                                    const TFreeTdsOptions& Options = {});

} // namespace zz
