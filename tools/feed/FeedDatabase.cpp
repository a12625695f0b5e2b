/*
 * Keeps the SQLite file behind the feed: four tables, the seeded operating-system rows, and
 * inserts of updates and virus alerts. Each FeedDatabase owns one connection opened with a busy
 * timeout, a length limit and foreign keys on. CreateSchema, AddUpdate and AddVirus each run
 * inside a Transaction that rolls back when an exception leaves it, so a failed add leaves no
 * partial rows. IsValidDateTime guards both the command line and InsertAlert.
 */
#include "feed/FeedDatabase.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zz {

namespace {

// Every CREATE uses IF NOT EXISTS, so running it on an initialised file changes nothing; the
// REFERENCES clauses are enforced only because the constructor turns foreign keys on.
constexpr const char* Schema = R"(
CREATE TABLE IF NOT EXISTS tbl_OS (
    ID INTEGER PRIMARY KEY,
    Name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tbl_Updates (
    ID INTEGER PRIMARY KEY,
    Title TEXT NOT NULL,
    Alert INT NOT NULL,
    DateAdded TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tbl_UpdatesOS (
    UpdateID INTEGER NOT NULL REFERENCES tbl_Updates(ID),
    OSID INT NOT NULL REFERENCES tbl_OS(ID),
    PRIMARY KEY (UpdateID, OSID));
CREATE TABLE IF NOT EXISTS tbl_Viruses (
    ID INTEGER PRIMARY KEY,
    Title TEXT NOT NULL,
    Alert INT NOT NULL,
    DateAdded TEXT NOT NULL);
)";

constexpr std::array<std::pair<int, const char*>, 11> OperatingSystems{{
    {1, "Windows 95"},
    {2, "Windows 98"},
    {3, "Windows ME"},
    {4, "Windows NT 4.0 Workstation"},
    {5, "Windows NT 4.0 Server"},
    {6, "Windows 2000 Professional"},
    {7, "Windows 2000 Server"},
    {8, "Windows 2000 Advanced Server"},
    {9, "Windows XP Home Edition"},
    {10, "Windows XP Professional"},
    {11, "Windows Server 2003"},
}};

// Rows are never larger than this; it also bounds what one query can build in memory.
constexpr int MaxValueBytes = 16 * 1024 * 1024;
// How long a statement waits for a lock held by another connection, such as a writer adding alerts
// while the server reads, before failing as busy.
constexpr int BusyTimeoutMs = 2000;

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* Db, const char* Sql) {
    sqlite3_stmt* Raw = nullptr;
    if (sqlite3_prepare_v2(Db, Sql, -1, &Raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(Db));
    return Statement(Raw, &sqlite3_finalize);
}

void Step(sqlite3* Db, sqlite3_stmt* S) {
    if (sqlite3_step(S) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(Db));
}

// Commits on Commit(), rolls back if left by an exception.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer is met here, within the
    // busy timeout, rather than partway through the inserts.
    explicit Transaction(sqlite3* Database) : Db(Database) {
        if (sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(Db));
    }
    ~Transaction() {
        if (!Committed)
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        if (sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(Db));
        // Set only after COMMIT succeeds, so a failed commit is still rolled back by the
        // destructor.
        Committed = true;
    }

private:
    sqlite3* Db;
    bool Committed = false;
};

} // namespace

FeedDatabase::FeedDatabase(const std::string& Path, Access Mode) {
    const int Flags = Mode == Access::ReadOnly    ? SQLITE_OPEN_READONLY
                      : Mode == Access::ReadWrite ? SQLITE_OPEN_READWRITE
                                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(Path.c_str(), &Db, Flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 normally hands back a connection even when it fails, and that must be
        // closed; Db stays null only when SQLite could not allocate one, and closing null does
        // nothing.
        const std::string Reason = Db ? sqlite3_errmsg(Db) : "out of memory";
        sqlite3_close(Db);
        throw std::runtime_error("cannot open database " + Path + ": " + Reason);
    }
    sqlite3_busy_timeout(Db, BusyTimeoutMs);
    sqlite3_limit(Db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    // Foreign keys are a per-connection setting and off by default, so each opening needs this for
    // tbl_UpdatesOS's references to be checked.
    Exec("PRAGMA foreign_keys = ON");
}

FeedDatabase::~FeedDatabase() {
    sqlite3_close(Db);
}

void FeedDatabase::Exec(const char* Sql) {
    char* Error = nullptr;
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, &Error) != SQLITE_OK) {
        const std::string Reason = Error ? Error : sqlite3_errmsg(Db);
        sqlite3_free(Error);
        throw std::runtime_error(Reason);
    }
}

// One transaction covers the tables and the seed rows, so they appear together; INSERT OR IGNORE
// skips IDs already present, so a second run adds nothing.
void FeedDatabase::CreateSchema() {
    Transaction Work(Db);
    Exec(Schema);
    Statement Insert = Prepare(Db, "INSERT OR IGNORE INTO tbl_OS (ID, Name) VALUES (?, ?)");
    for (const auto& [ID, Name] : OperatingSystems) {
        sqlite3_bind_int(Insert.get(), 1, ID);
        sqlite3_bind_text(Insert.get(), 2, Name, -1, SQLITE_STATIC);
        Step(Db, Insert.get());
        sqlite3_reset(Insert.get());
    }
    Work.Commit();
}

// True when all four table names exist; their columns are not checked.
bool FeedDatabase::HasSchema() {
    Statement Count =
        Prepare(Db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                    "('tbl_Updates', 'tbl_UpdatesOS', 'tbl_OS', 'tbl_Viruses')");
    return sqlite3_step(Count.get()) == SQLITE_ROW && sqlite3_column_int(Count.get(), 0) == 4;
}

// The table name is concatenated into the SQL because identifiers cannot be bound; callers pass
// only the two fixed names. With no ID, parameter 1 stays NULL, the INTEGER PRIMARY KEY column
// gets a fresh rowid, and sqlite3_last_insert_rowid returns it.
std::int64_t FeedDatabase::InsertAlert(const char* Table, const NewAlert& Alert) {
    if (!IsValidDateTime(Alert.DateAdded))
        throw std::runtime_error("date \"" + Alert.DateAdded +
                                 "\" is not of the form YYYY-MM-DD HH:MM:SS");
    const std::string Sql =
        std::string("INSERT INTO ") + Table + " (ID, Title, Alert, DateAdded) VALUES (?, ?, ?, ?)";
    Statement Insert = Prepare(Db, Sql.c_str());
    if (Alert.ID)
        sqlite3_bind_int64(Insert.get(), 1, *Alert.ID);
    sqlite3_bind_text(Insert.get(), 2, Alert.Title.data(), static_cast<int>(Alert.Title.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(Insert.get(), 3, Alert.Alert);
    sqlite3_bind_text(Insert.get(), 4, Alert.DateAdded.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(Insert.get()) != SQLITE_DONE) {
        if (sqlite3_extended_errcode(Db) == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw std::runtime_error("ID " + std::to_string(*Alert.ID) + " already exists in " +
                                     Table);
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
    return sqlite3_last_insert_rowid(Db);
}

// A bad OS ID throws after the update row is inserted, and the rollback removes that row too. OR
// IGNORE drops a repeated OS ID through the (UpdateID, OSID) primary key, while an ID absent from
// tbl_OS still fails on the foreign key.
std::int64_t FeedDatabase::AddUpdate(const NewAlert& Alert,
                                     const std::vector<std::int64_t>& OSIDs) {
    Transaction Work(Db);
    const std::int64_t ID = InsertAlert("tbl_Updates", Alert);
    Statement Link =
        Prepare(Db, "INSERT OR IGNORE INTO tbl_UpdatesOS (UpdateID, OSID) VALUES (?, ?)");
    for (const std::int64_t OS : OSIDs) {
        sqlite3_bind_int64(Link.get(), 1, ID);
        sqlite3_bind_int64(Link.get(), 2, OS);
        if (sqlite3_step(Link.get()) != SQLITE_DONE)
            throw std::runtime_error("operating system " + std::to_string(OS) +
                                     " is not in tbl_OS (1 to 11)");
        sqlite3_reset(Link.get());
    }
    Work.Commit();
    return ID;
}

std::int64_t FeedDatabase::AddVirus(const NewAlert& Alert) {
    Transaction Work(Db);
    const std::int64_t ID = InsertAlert("tbl_Viruses", Alert);
    Work.Commit();
    return ID;
}

// Checks the shape character by character first, so stoi sees only digits, then the calendar:
// month 13, day 00, the 31st of a 30-day month or February 29 outside a leap year fail ok(), and
// hours, minutes and seconds must be below 24, 60 and 60.
bool IsValidDateTime(const std::string& Text) {
    constexpr std::string_view Shape = "dddd-dd-dd dd:dd:dd";
    if (Text.size() != Shape.size())
        return false;
    for (std::size_t I = 0; I < Shape.size(); ++I)
        if (Shape[I] == 'd' ? !std::isdigit(static_cast<unsigned char>(Text[I]))
                            : Text[I] != Shape[I])
            return false;
    auto Field = [&](std::size_t At, std::size_t Length) {
        return static_cast<unsigned>(std::stoi(Text.substr(At, Length)));
    };
    const std::chrono::year_month_day Day{std::chrono::year(static_cast<int>(Field(0, 4))),
                                          std::chrono::month(Field(5, 2)),
                                          std::chrono::day(Field(8, 2))};
    return Day.ok() && Field(11, 2) < 24 && Field(14, 2) < 60 && Field(17, 2) < 60;
}

std::string LocalDateTimeNow() {
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    char Text[32];
    std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S", &Local);
    return Text;
}

} // namespace zz
