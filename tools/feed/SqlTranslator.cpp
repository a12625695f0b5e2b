/*
 * Translates a batch of T-SQL into SQLite text over the four feed tables. TranslateSql tokenizes
 * the batch, cuts it at semicolons and translates every piece before returning, so an error
 * anywhere refuses the whole batch. A SELECT goes to QueryTranslator: FindTables checks each table
 * reference and marks its catalog and schema tokens in Dropped, and only after that does Rewrite
 * emit the pieces, skipping those tokens. SET, USE and transaction verbs become non-queries, and a
 * SET may carry a new TEXTSIZE.
 */
#include "feed/SqlTranslator.h"

#include "common/AppConst.h"
#include "feed/SameName.h"
#include "feed/SqlLexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <system_error>

namespace zz {

namespace {

// The spelling kept in Statement.Tables comes from this list, so tbl_os written by a client is
// recorded as tbl_OS.
constexpr std::array<std::string_view, 4> FeedTables{UpdatesTable, UpdatesOSTable, OSTable,
                                                     VirusesTable};
constexpr std::array<std::string_view, 5> HarmlessVerbs{"SET", "USE", "BEGIN", "COMMIT",
                                                        "ROLLBACK"};
// Keywords that end a FROM clause at their nesting level.
constexpr std::array<std::string_view, 8> FromEnders{"WHERE", "GROUP",  "ORDER",     "HAVING",
                                                     "UNION", "EXCEPT", "INTERSECT", "SELECT"};
constexpr std::array<std::string_view, 4> TextTypes{"varchar", "nvarchar", "char", "nchar"};
constexpr std::array<std::string_view, 4> IntegerTypes{"int", "bigint", "smallint", "tinyint"};

// Style 101 of CONVERT: mm/dd/yyyy.
constexpr std::string_view UsDateStyle = "101";

template <std::size_t N>
bool OneOf(std::string_view Word, const std::array<std::string_view, N>& Words) {
    return std::ranges::any_of(Words, [&](std::string_view W) { return SameName(Word, W); });
}

bool IsWord(const SqlToken& T, std::string_view Word) {
    return T.Kind == SqlTokenKind::Word && SameName(T.Text, Word);
}

bool IsSymbol(const SqlToken& T, std::string_view Symbol) {
    return T.Kind == SqlTokenKind::Symbol && T.Text == Symbol;
}

bool IsName(const SqlToken& T) {
    return T.Kind == SqlTokenKind::Word || T.Kind == SqlTokenKind::QuotedName;
}

// Wraps Text in Mark and doubles each Mark inside it. For example, a'b with ' becomes 'a''b', so
// text lexed from T-SQL reads the same in SQLite.
std::string Quote(std::string_view Text, char Mark) {
    std::string Out(1, Mark);
    for (char C : Text) {
        Out += C;
        if (C == Mark)
            Out += Mark;
    }
    return Out + Mark;
}

class QueryTranslator {
public:
    explicit QueryTranslator(const std::vector<SqlToken>& Tokens)
        : T(Tokens), Dropped(Tokens.size(), false) {}

    std::variant<SqlStatement, SqlError> Run() {
        // A @variable anywhere refuses the statement with error 137 before any table is looked at.
        for (const SqlToken& Token : T)
            if (Token.Kind == SqlTokenKind::Variable)
                return SqlError{137, "Must declare the scalar variable \"" + Token.Text + "\"."};
        if (auto Error = FindTables())
            return *Error;
        std::vector<std::string> Pieces;
        if (auto Error = Rewrite(0, T.size(), Pieces))
            return *Error;
        SqlStatement Statement;
        Statement.IsQuery = true;
        for (const std::string& Piece : Pieces)
            Statement.Sqlite += (Statement.Sqlite.empty() ? "" : " ") + Piece;
        Statement.Tables.assign(Tables.begin(), Tables.end());
        return Statement;
    }

private:
    // Checks every table reference after FROM, JOIN or a comma of a FROM list, and marks
    // its catalog and schema qualifiers for removal.
    std::optional<SqlError> FindTables() {
        // InFrom holds one flag per open parenthesis, so a comma means another table only inside a
        // FROM list at the current level, not in a select list or a function call. The outermost
        // level is never popped, even by an extra ).
        std::vector<bool> InFrom{false};
        bool ExpectTable = false;
        for (std::size_t I = 0; I < T.size();) {
            const SqlToken& Token = T[I];
            // After FROM, JOIN or a FROM-list comma, a name starts a table reference. Anything
            // else, such as the ( of a derived table, clears the expectation and is read as usual.
            // The returned index is examined again without advancing, so in FROM tbl_OS o,
            // tbl_Viruses the comma still leads to the second table.
            if (ExpectTable && IsName(Token)) {
                auto Next = TableReference(I);
                if (auto* Error = std::get_if<SqlError>(&Next))
                    return *Error;
                I = std::get<std::size_t>(Next);
                ExpectTable = false;
                continue;
            }
            ExpectTable = false;
            if (IsSymbol(Token, "(")) {
                InFrom.push_back(false);
            } else if (IsSymbol(Token, ")")) {
                if (InFrom.size() > 1)
                    InFrom.pop_back();
            } else if (IsWord(Token, "FROM")) {
                InFrom.back() = true;
                ExpectTable = true;
            } else if (IsWord(Token, "JOIN")) {
                ExpectTable = true;
            } else if (Token.Kind == SqlTokenKind::Word && OneOf(Token.Text, FromEnders)) {
                InFrom.back() = false;
            } else if (IsSymbol(Token, ",") && InFrom.back()) {
                ExpectTable = true;
            }
            ++I;
        }
        return std::nullopt;
    }

    // [catalog.][schema.]table starting at First; returns the index after it.
    std::variant<std::size_t, SqlError> TableReference(std::size_t First) {
        std::vector<std::string> Parts{T[First].Text};
        std::size_t I = First + 1;
        // A dot followed by a name adds that part. Two dots in a row add an empty part, so
        // x..tbl_OS has the parts x, empty and tbl_OS.
        while (I + 1 < T.size() && IsSymbol(T[I], ".")) {
            if (IsName(T[I + 1])) {
                Parts.push_back(T[I + 1].Text);
                I += 2;
            } else if (IsSymbol(T[I + 1], ".")) {
                Parts.emplace_back();
                I += 1;
            } else {
                break;
            }
        }
        std::string Written = Parts.front();
        for (std::size_t P = 1; P < Parts.size(); ++P)
            Written += "." + Parts[P];
        const auto Table = std::ranges::find_if(
            FeedTables, [&](std::string_view Name) { return SameName(Name, Parts.back()); });
        const std::size_t Count = Parts.size();
        // The schema may be left out, empty, or dbo in any case, and the catalog must equal
        // DBCatalog. Four or more parts, or a table not in FeedTables, give error 208 naming the
        // reference as written.
        const bool SchemaOk =
            Count < 2 || Parts[Count - 2].empty() || SameName(Parts[Count - 2], "dbo");
        const bool CatalogOk = Count < 3 || SameName(Parts[Count - 3], DBCatalog);
        if (Table == FeedTables.end() || !SchemaOk || !CatalogOk || Count > 3)
            return SqlError::InvalidObject(Written);
        Tables.insert(std::string(*Table));
        // Marks every token from First up to the table name but not the name itself, so from
        // DBCatalog.dbo.tbl_OS only tbl_OS reaches the output.
        std::fill(Dropped.begin() + static_cast<std::ptrdiff_t>(First),
                  Dropped.begin() + static_cast<std::ptrdiff_t>(I - 1), true);
        return I;
    }

    // The index of the parenthesis closing the one at Open, or End.
    std::size_t Closing(std::size_t Open, std::size_t End) const {
        // Returns End when the parenthesis is never closed, which Rewrite reports as a syntax
        // error near CONVERT.
        int Depth = 0;
        for (std::size_t I = Open; I < End; ++I) {
            if (IsSymbol(T[I], "("))
                ++Depth;
            else if (IsSymbol(T[I], ")") && --Depth == 0)
                return I;
        }
        return End;
    }

    std::optional<SqlError> Rewrite(std::size_t Begin, std::size_t End,
                                    std::vector<std::string>& Out) {
        for (std::size_t I = Begin; I < End; ++I) {
            const SqlToken& Token = T[I];
            const bool Call = I + 1 < End && IsSymbol(T[I + 1], "(");
            if (Dropped[I])
                continue;
            // A dbo. left over outside a table reference, as in dbo.tbl_OS.Name in a select list,
            // is skipped together with its dot.
            if (IsName(Token) && SameName(Token.Text, "dbo") && I + 1 < End &&
                IsSymbol(T[I + 1], ".")) {
                ++I;
            } else if (Call && IsWord(Token, "CONVERT")) {
                const std::size_t Close = Closing(I + 1, End);
                if (Close == End)
                    return SqlError::SyntaxNear(Token.Text);
                if (auto Error = Convert(I + 2, Close, Out))
                    return Error;
                I = Close;
            } else if (Call && IsWord(Token, "GETDATE") && I + 2 < End && IsSymbol(T[I + 2], ")")) {
                Out.emplace_back("datetime('now', 'localtime')");
                I += 2;
            } else if (IsSymbol(Token, "!<")) {
                Out.emplace_back(">=");
            } else if (IsSymbol(Token, "!>")) {
                Out.emplace_back("<=");
            } else if (Token.Kind == SqlTokenKind::QuotedName) {
                Out.push_back(Quote(Token.Text, '"'));
            } else if (Token.Kind == SqlTokenKind::String) {
                Out.push_back(Quote(Token.Text, '\''));
            } else {
                Out.push_back(Token.Text);
            }
        }
        return std::nullopt;
    }

    // CONVERT(type, expression[, style]) with the arguments in [Begin, End).
    std::optional<SqlError> Convert(std::size_t Begin, std::size_t End,
                                    std::vector<std::string>& Out) {
        std::vector<std::size_t> Commas;
        int Depth = 0;
        for (std::size_t I = Begin; I < End; ++I) {
            if (IsSymbol(T[I], "("))
                ++Depth;
            else if (IsSymbol(T[I], ")"))
                --Depth;
            else if (Depth == 0 && IsSymbol(T[I], ","))
                Commas.push_back(I);
        }
        // The type and the expression must be separated by one top-level comma, with an optional
        // second comma before a style. Commas inside nested parentheses are not counted, and
        // CONVERT(, x) is refused.
        if (Commas.empty() || Commas.size() > 2 || Commas[0] == Begin)
            return SqlError::SyntaxNear(Begin < End ? T[Begin].Text : ")");
        // Only the first token names the type, so CONVERT(nvarchar(50), x) becomes CAST(x AS TEXT)
        // with the length ignored. A type such as datetime gives error 243.
        const SqlToken& Type = T[Begin];
        const bool Text = Type.Kind == SqlTokenKind::Word && OneOf(Type.Text, TextTypes);
        const bool Integer = Type.Kind == SqlTokenKind::Word && OneOf(Type.Text, IntegerTypes);
        if (!Text && !Integer)
            return SqlError{243, "Type " + Type.Text + " is not a defined system type."};
        const std::size_t ExprEnd = Commas.size() == 2 ? Commas[1] : End;
        std::vector<std::string> Expression;
        // The expression is rewritten recursively, so CONVERT(varchar, GETDATE(), 101) becomes
        // strftime('%m/%d/%Y', datetime('now', 'localtime')).
        if (auto Error = Rewrite(Commas[0] + 1, ExprEnd, Expression))
            return Error;
        std::string Inner;
        for (const std::string& Piece : Expression)
            Inner += (Inner.empty() ? "" : " ") + Piece;
        if (Commas.size() == 1) {
            Out.push_back("CAST(" + Inner + (Text ? " AS TEXT)" : " AS INTEGER)"));
            return std::nullopt;
        }
        const std::size_t Style = Commas[1] + 1;
        // A style is accepted only with a text type and only as the single token 101. Any other
        // style gives error 102 near it.
        if (!Text || Style + 1 != End || T[Style].Text != UsDateStyle)
            return SqlError::SyntaxNear(Style < End ? T[Style].Text : ")");
        Out.push_back("strftime('%m/%d/%Y', " + Inner + ")");
        return std::nullopt;
    }

    const std::vector<SqlToken>& T;
    std::vector<bool> Dropped;
    std::set<std::string> Tables;
};

// The last SET TEXTSIZE of a statement of SETs (T-SQL needs no separator between them) with
// a number that fits; other forms change nothing.
std::optional<std::size_t> TextSizeSet(const std::vector<SqlToken>& Tokens) {
    std::optional<std::size_t> Found;
    // Every SET TEXTSIZE n in the statement is read, and the last one that parses wins, so SET
    // TEXTSIZE 100 SET TEXTSIZE 200 gives 200. A value such as 1.5, or one too large for size_t,
    // is skipped. -1 lexes as a symbol followed by a number, so it never matches.
    for (std::size_t I = 0; I + 2 < Tokens.size(); ++I) {
        if (!IsWord(Tokens[I], "SET") || !IsWord(Tokens[I + 1], "TEXTSIZE") ||
            Tokens[I + 2].Kind != SqlTokenKind::Number)
            continue;
        const std::string& Digits = Tokens[I + 2].Text;
        std::size_t Size = 0;
        const auto [End, Error] =
            std::from_chars(Digits.data(), Digits.data() + Digits.size(), Size);
        if (Error == std::errc() && End == Digits.data() + Digits.size())
            Found = Size;
    }
    return Found;
}

std::variant<SqlStatement, SqlError> TranslateStatement(const std::vector<SqlToken>& Tokens) {
    const SqlToken& First = Tokens.front();
    if (IsWord(First, "SELECT"))
        return QueryTranslator(Tokens).Run();
    if (First.Kind == SqlTokenKind::Word && OneOf(First.Text, HarmlessVerbs)) {
        SqlStatement Harmless;
        if (IsWord(First, "SET"))
            Harmless.TextSize = TextSizeSet(Tokens);
        return Harmless;
    }
    return SqlError::SyntaxNear(First.Text);
}

} // namespace

std::variant<std::vector<SqlStatement>, SqlError> TranslateSql(std::string_view Text) {
    auto Lexed = TokenizeSql(Text);
    if (auto* Error = std::get_if<SqlError>(&Lexed))
        return *Error;
    const auto& Tokens = std::get<std::vector<SqlToken>>(Lexed);
    std::vector<SqlStatement> Statements;
    std::vector<SqlToken> Current;
    for (std::size_t I = 0; I <= Tokens.size(); ++I) {
        if (I < Tokens.size() && !IsSymbol(Tokens[I], ";")) {
            Current.push_back(Tokens[I]);
            continue;
        }
        if (Current.empty())
            continue;
        auto Statement = TranslateStatement(Current);
        if (auto* Error = std::get_if<SqlError>(&Statement))
            return *Error;
        Statements.push_back(std::move(std::get<SqlStatement>(Statement)));
        Current.clear();
    }
    return Statements;
}

} // namespace zz
