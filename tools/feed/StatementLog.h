// The --log file: one JSON line per statement received, written as soon as it is answered.
#pragma once

#include "feed/SqlError.h"
#include "feed/TdsTokens.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zz {

struct LoggedResult {
    std::vector<Column> Columns;
    std::vector<Row> Rows;
};

struct LogEntry {
    // "batch" or the RPC procedure name ("sp_prepexec", ...).
    std::string Kind;
    std::optional<std::string> Text;
    std::optional<std::int32_t> Handle;
    std::vector<LoggedResult> Results;
    std::optional<SqlError> Error;
    // An attention arrived before the answer was sent.
    bool Cancelled = false;
};

class StatementLog {
public:
    // Appends to Path; throws std::runtime_error when it cannot be opened.
    explicit StatementLog(const std::string& Path);
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Rows of results holding ID, Title and Alert are written in that column order.
    void Write(std::uint64_t Connection, const LogEntry& Entry);

private:
    std::FILE* File = nullptr;
};

} // namespace zz
