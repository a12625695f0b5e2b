/*
 * Splits T-SQL text into word, quoted-name, string, number, variable and symbol tokens in one
 * forward pass, with Pos shared by every scanning method. Run alternates SkipBlanks and NextToken
 * until the text ends, and each scanner leaves Pos just past what it consumed. The first unclosed
 * comment, unclosed quote or unknown character stops the pass with a SQL Server style error, and
 * no tokens are returned then.
 */
#include "feed/SqlLexer.h"

#include <array>
#include <cctype>
#include <optional>

namespace zz {

namespace {

bool IsWordStart(char C) {
    const auto U = static_cast<unsigned char>(C);
    // Non-ASCII bytes start words, so letters outside ASCII stay inside one Word token; # can also
    // start a word, as in #temp.
    return std::isalpha(U) || C == '_' || C == '#' || U >= 0x80;
}

// @ and $ count only inside a word. A leading @ goes to the Variable branch, and because @ is a
// word part, "@@ROWCOUNT" stays one Variable.
bool IsWordPart(char C) {
    return IsWordStart(C) || std::isdigit(static_cast<unsigned char>(C)) || C == '$' || C == '@';
}

bool IsDigit(char C) {
    return std::isdigit(static_cast<unsigned char>(C)) != 0;
}

constexpr std::array<std::string_view, 6> TwoCharSymbols{"<>", "!=", "<=", ">=", "!<", "!>"};
constexpr std::string_view OneCharSymbols = "(),.;=<>+-*/%&|^~";

class Lexer {
public:
    explicit Lexer(std::string_view Text) : Src(Text) {}

    std::variant<std::vector<SqlToken>, SqlError> Run() {
        while (true) {
            if (auto Error = SkipBlanks())
                return *Error;
            if (Pos >= Src.size())
                return std::move(Tokens);
            if (auto Error = NextToken())
                return *Error;
        }
    }

private:
    std::optional<SqlError> SkipBlanks() {
        while (Pos < Src.size()) {
            if (std::isspace(static_cast<unsigned char>(Src[Pos]))) {
                ++Pos;
            } else if (Src.substr(Pos, 2) == "--") {
                const std::size_t End = Src.find('\n', Pos);
                Pos = End == std::string_view::npos ? Src.size() : End + 1;
            } else if (Src.substr(Pos, 2) == "/*") {
                if (!SkipBlockComment())
                    return SqlError{113, "Missing end comment mark '*/'."};
            } else {
                break;
            }
        }
        return std::nullopt;
    }

    // Block comments nest in T-SQL.
    bool SkipBlockComment() {
        int Depth = 0;
        while (Pos < Src.size()) {
            if (Src.substr(Pos, 2) == "/*") {
                ++Depth, Pos += 2;
            } else if (Src.substr(Pos, 2) == "*/") {
                Pos += 2;
                if (--Depth == 0)
                    return true;
            } else {
                ++Pos;
            }
        }
        return false;
    }

    // Text up to the closing quote, where a doubled quote stands for one.
    std::optional<std::string> Quoted(char Close) {
        std::string Text;
        ++Pos;
        while (Pos < Src.size()) {
            if (Src[Pos] == Close) {
                // A doubled closing mark stands for one literal character: 'it''s' gives it's and
                // [a]]b] gives a]b.
                if (Pos + 1 < Src.size() && Src[Pos + 1] == Close) {
                    Text += Close;
                    Pos += 2;
                    continue;
                }
                ++Pos;
                return Text;
            }
            Text += Src[Pos++];
        }
        return std::nullopt;
    }

    std::optional<SqlError> NextToken() {
        const char C = Src[Pos];
        const std::size_t Start = Pos;
        // An N or n right before a quote is skipped, so N'abc' lexes as the String abc with no
        // prefix. An N followed by anything else is read as a word.
        if ((C == 'N' || C == 'n') && Pos + 1 < Src.size() && Src[Pos + 1] == '\'')
            ++Pos;
        if (Src[Pos] == '\'' || C == '[' || C == '"') {
            // Brackets close with ], and quotes close with themselves. Src[Pos] is tested for the
            // quote because Pos may already be past the N prefix while C is still the N.
            const char Close = C == '[' ? ']' : Src[Pos];
            const std::size_t Open = Pos;
            auto Text = Quoted(Close);
            if (!Text)
                return SqlError{105, "Unclosed quotation mark after the character string '" +
                                         std::string(Src.substr(Open + 1)) + "'."};
            Add(Close == '\'' ? SqlTokenKind::String : SqlTokenKind::QuotedName, *Text);
        } else if (IsWordStart(C)) {
            while (Pos < Src.size() && IsWordPart(Src[Pos]))
                ++Pos;
            Add(SqlTokenKind::Word, std::string(Src.substr(Start, Pos - Start)));
        } else if (C == '@') {
            ++Pos;
            while (Pos < Src.size() && IsWordPart(Src[Pos]))
                ++Pos;
            Add(SqlTokenKind::Variable, std::string(Src.substr(Start, Pos - Start)));
        } else if (IsDigit(C) || (C == '.' && Pos + 1 < Src.size() && IsDigit(Src[Pos + 1]))) {
            LexNumber();
        } else {
            return LexSymbol();
        }
        return std::nullopt;
    }

    void LexNumber() {
        const std::size_t Start = Pos;
        while (Pos < Src.size() && IsDigit(Src[Pos]))
            ++Pos;
        if (Pos < Src.size() && Src[Pos] == '.')
            for (++Pos; Pos < Src.size() && IsDigit(Src[Pos]);)
                ++Pos;
        if (Pos < Src.size() && (Src[Pos] == 'e' || Src[Pos] == 'E')) {
            std::size_t Exp = Pos + 1;
            if (Exp < Src.size() && (Src[Exp] == '+' || Src[Exp] == '-'))
                ++Exp;
            // The exponent is taken only when digits follow the e and its optional sign, so "1e"
            // lexes as the Number 1 followed by the Word e.
            if (Exp < Src.size() && IsDigit(Src[Exp]))
                for (Pos = Exp; Pos < Src.size() && IsDigit(Src[Pos]);)
                    ++Pos;
        }
        Add(SqlTokenKind::Number, std::string(Src.substr(Start, Pos - Start)));
    }

    std::optional<SqlError> LexSymbol() {
        // Two-character operators are tried first, so "<=" is one token and not "<" then "=". A
        // character in neither list, such as ? or a lone !, gives error 102.
        for (std::string_view Two : TwoCharSymbols)
            if (Src.substr(Pos, 2) == Two) {
                Add(SqlTokenKind::Symbol, std::string(Two));
                Pos += 2;
                return std::nullopt;
            }
        if (OneCharSymbols.find(Src[Pos]) == std::string_view::npos)
            return SqlError::SyntaxNear(std::string(1, Src[Pos]));
        Add(SqlTokenKind::Symbol, std::string(1, Src[Pos++]));
        return std::nullopt;
    }

    void Add(SqlTokenKind Kind, std::string Text) { Tokens.push_back({Kind, std::move(Text)}); }

    std::string_view Src;
    std::size_t Pos = 0;
    std::vector<SqlToken> Tokens;
};

} // namespace

std::variant<std::vector<SqlToken>, SqlError> TokenizeSql(std::string_view Text) {
    return Lexer(Text).Run();
}

} // namespace zz
