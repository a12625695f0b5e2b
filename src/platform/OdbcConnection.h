// One connection to a database through the ODBC driver manager.
#pragma once

#include "platform/OdbcEnvironment.h"

#include <chrono>
#include <string>

namespace zz {

class TOdbcConnection {
public:
    explicit TOdbcConnection(const TOdbcEnvironment& Environment);
    // Disconnects when still open.
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    void* Handle() const { return Dbc; }
    bool IsOpen() const { return Connected; }

    // Connects without ever prompting for credentials, in read-committed isolation; gives up
    // after LoginTimeout. Throws TOdbcError.
    void Open(const std::string& ConnectionString, std::chrono::seconds LoginTimeout);
    // Also frees the statements made on the connection. Throws TOdbcError when the driver
    // cannot disconnect.
    void Close();

private:
    void* Dbc = nullptr;
    bool Connected = false;
};

} // namespace zz
