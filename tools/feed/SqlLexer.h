// Tokenizer for the T-SQL the feed accepts.
#pragma once

#include "feed/SqlError.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zz {

enum class SqlTokenKind : std::uint8_t {
    Word,       // keyword or plain identifier
    QuotedName, // [name] or "name"; Text is the name itself
    String,     // 'text' or N'text'; Text is the value
    Number,
    Variable, // @name
    Symbol,   // operator or punctuation
};

struct SqlToken {
    SqlTokenKind Kind = SqlTokenKind::Symbol;
    std::string Text;
};

// Comments and blanks are dropped. Unclosed quotes or comments and stray characters are errors.
std::variant<std::vector<SqlToken>, SqlError> TokenizeSql(std::string_view Text);

} // namespace zz
