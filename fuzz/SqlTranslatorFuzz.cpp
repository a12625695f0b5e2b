// Arbitrary text as a client's T-SQL: the translator must never hand SQLite more than one
// read-only statement per query, nor name a table the feed does not have.
#include "feed/FeedDatabase.h"
#include "feed/SqlTranslator.h"

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Exact, case-sensitive match against the four table names of the feed.
bool IsFeedTable(std::string_view Name) {
    constexpr std::array Tables{zz::UpdatesTable, zz::UpdatesOSTable, zz::OSTable,
                                zz::VirusesTable};
    for (std::string_view Table : Tables)
        if (Name == Table)
            return true;
    return false;
}

struct TSchema {
    TSchema() { Db.CreateSchema(); }
    // Members are initialized before the constructor body runs, so Db is open when CreateSchema
    // fills it. Prepare needs the tables to exist before it accepts a query that names them.
    zz::FeedDatabase Db{":memory:", zz::FeedDatabase::Access::Create};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TSchema Schema;
    const auto Result =
        zz::TranslateSql(std::string_view(reinterpret_cast<const char*>(Data), Size));
    const auto* Statements = std::get_if<std::vector<zz::SqlStatement>>(&Result);
    // Input that does not translate to statements is not a failure.
    if (!Statements)
        return 0;
    for (const zz::SqlStatement& Each : *Statements) {
        for (const std::string& Table : Each.Tables)
            if (!IsFeedTable(Table))
                std::abort();
        if (!Each.IsQuery)
            continue;
        sqlite3_stmt* Prepared = nullptr;
        const char* Tail = nullptr;
        // The length counts the terminating zero. Text that SQLite refuses to prepare is skipped,
        // and Tail is left at the first byte after the first statement.
        if (sqlite3_prepare_v2(Schema.Db.Handle(), Each.Sqlite.c_str(),
                               static_cast<int>(Each.Sqlite.size() + 1), &Prepared,
                               &Tail) != SQLITE_OK)
            continue;
        const bool Single =
            std::string_view(Tail).find_first_not_of(" \t\r\n") == std::string_view::npos;
        // Prepared stays null when the text held no statement, such as only a comment, and that
        // counts as read-only.
        const bool ReadOnly = Prepared && sqlite3_stmt_readonly(Prepared);
        sqlite3_finalize(Prepared);
        if (!Single || (Prepared && !ReadOnly))
            std::abort();
    }
    return 0;
}
