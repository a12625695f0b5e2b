// Names in T-SQL (tables, columns, procedures, databases) compare without regard to ASCII case.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace zz {

inline bool SameName(std::string_view A, std::string_view B) {
    return std::ranges::equal(A, B, [](char X, char Y) {
        return std::tolower(static_cast<unsigned char>(X)) ==
               std::tolower(static_cast<unsigned char>(Y));
    });
}

} // namespace zz
