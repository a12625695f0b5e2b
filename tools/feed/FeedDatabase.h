// The SQLite file behind the feed: its four tables and the rows added to them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace zz {

struct NewAlert {
    std::string Title;
    std::int32_t Alert = 0;
    // "YYYY-MM-DD HH:MM:SS"
    std::string DateAdded;
    // Chosen by the database when absent.
    std::optional<std::int64_t> ID;
};

class FeedDatabase {
public:
    enum class Access : std::uint8_t { ReadOnly, ReadWrite, Create };

    // Throws std::runtime_error when the file cannot be opened.
    FeedDatabase(const std::string& Path, Access Mode);
    ~FeedDatabase();
    FeedDatabase(const FeedDatabase&) = delete;
    FeedDatabase& operator=(const FeedDatabase&) = delete;

    // Creates the tables and the operating-system rows; harmless on an initialised file.
    void CreateSchema();
    bool HasSchema();

    // Each returns the new row's ID; throws std::runtime_error with a readable reason.
    std::int64_t AddUpdate(const NewAlert& Alert, const std::vector<std::int64_t>& OSIDs);
    std::int64_t AddVirus(const NewAlert& Alert);

    sqlite3* Handle() const { return Db; }

private:
    void Exec(const char* Sql);
    std::int64_t InsertAlert(const char* Table, const NewAlert& Alert);

    sqlite3* Db = nullptr;
};

// "YYYY-MM-DD HH:MM:SS" that names a real moment.
bool IsValidDateTime(const std::string& Text);

// The local time now as "YYYY-MM-DD HH:MM:SS".
std::string LocalDateTimeNow();

} // namespace zz
