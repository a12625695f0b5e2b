// The ODBC environment every connection is made in.
#pragma once

#include <string_view>

namespace zz {

class TOdbcEnvironment {
public:
    // An environment with ODBC 3 behaviour.
    TOdbcEnvironment();
    ~TOdbcEnvironment();
    TOdbcEnvironment(const TOdbcEnvironment&) = delete;
    TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;

    void* Handle() const { return Env; }

    // Whether the driver manager has a driver registered under Name (odbcinst.ini).
    bool HasDriver(std::string_view Name) const;

private:
    void* Env = nullptr;
};

} // namespace zz
