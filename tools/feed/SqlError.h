// A statement error in SQL Server's terms: clients map the native number to a SQLSTATE.
#pragma once

#include <cstdint>
#include <string>

namespace zz {

struct SqlError {
    std::int32_t Number = 0;
    std::string Message;

    static SqlError SyntaxNear(const std::string& Text) {
        return {102, "Incorrect syntax near '" + Text + "'."};
    }
    static SqlError InvalidObject(const std::string& Name) {
        return {208, "Invalid object name '" + Name + "'."};
    }
};

} // namespace zz
