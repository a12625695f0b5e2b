// Answers the statements of one request from the database, with the connection's faults.
#pragma once

#include "feed/Faults.h"
#include "feed/SqliteQuery.h"
#include "feed/StatementLog.h"
#include "feed/TdsTokens.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;

namespace zz {

struct RunResult {
    bool Failed = false;
    // A query fault applied, so the answer is to be delayed if a delay is set.
    bool FaultMatched = false;
    // With drop-after-rows: how many response bytes go out before the connection closes.
    std::optional<std::size_t> CutAt;
    std::vector<LoggedResult> Results;
    std::optional<SqlError> Error;
};

class RequestRunner {
public:
    // TextSize is the session's SET TEXTSIZE, which the statements run may change.
    RequestRunner(sqlite3* Database, const Faults& Active, std::size_t& TextSize)
        : Db(Database), F(Active), TextSize(TextSize) {}

    // Runs every statement, each ending in a DoneToken (DONE in a batch, DONEINPROC in an
    // RPC). The first error ends the request.
    RunResult Run(std::string_view Text, TokenWriter& W, std::uint8_t DoneToken);

    // The first query's columns and a DONEINPROC, without running it (sp_prepare).
    RunResult Describe(std::string_view Text, TokenWriter& W);

private:
    void ApplyColumnFaults(std::vector<Column>& Columns) const;
    void ApplyValueFaults(const std::vector<Column>& Original, std::vector<Row>& Rows) const;
    static void Fail(RunResult& Result, TokenWriter& W, std::uint8_t DoneToken, SqlError Error);

    void CutLongTexts(ResultSet& Set) const;

    sqlite3* Db;
    const Faults& F;
    std::size_t& TextSize;
};

} // namespace zz
