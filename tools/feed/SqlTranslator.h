// Turns the T-SQL that clients send into SQLite statements over the feed's tables.
#pragma once

#include "feed/SqlError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zz {

inline constexpr std::string_view UpdatesTable = "tbl_Updates";
inline constexpr std::string_view UpdatesOSTable = "tbl_UpdatesOS";
inline constexpr std::string_view OSTable = "tbl_OS";
inline constexpr std::string_view VirusesTable = "tbl_Viruses";

struct SqlStatement {
    // False for statements answered with a bare DONE (SET, USE, transaction control).
    bool IsQuery = false;
    std::string Sqlite;
    // The feed tables the query reads, as named above.
    std::vector<std::string> Tables;
    // Set by SET TEXTSIZE n: the most bytes of each NVARCHAR(MAX) value sent from then on in
    // the session (0: all of it).
    std::optional<std::size_t> TextSize;
};

// Splits the text at semicolons and reads SET TEXTSIZE; translates each SELECT: the dbo schema is
// dropped, CONVERT(<char type>, x, 101) becomes x's date as mm/dd/yyyy and GETDATE() the server's
// local clock. Unknown tables give error 208, anything unreadable error 102.
std::variant<std::vector<SqlStatement>, SqlError> TranslateSql(std::string_view Text);

} // namespace zz
