// One statement handle on a connection; serves one query after another. It must not outlive
// its connection object; closing the connection releases the handle.
#pragma once

#include "platform/OdbcConnection.h"
#include "platform/OdbcResult.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zz {

class TOdbcStatement {
public:
    explicit TOdbcStatement(const TOdbcConnection& Connection);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement&) = delete;
    TOdbcStatement& operator=(const TOdbcStatement&) = delete;

    // A query running longer than Timeout is cancelled and fails (HYT00).
    void SetQueryTimeout(std::chrono::seconds Timeout);
    // Keeps at most Bytes bytes of each text value in the result; the rest of a longer one is
    // never copied out of the driver, which itself holds the current row's values whole.
    void LimitText(std::size_t Bytes);

    // Prepares and executes SQL, fetches its whole result and drains any further results, so
    // the connection is free for the next query. A failed prepare or execute throws
    // TOdbcError; a failure after that is kept in the result's Failure, with the rows before it.
    TOdbcResult Open(const std::string& SQL);

private:
    // Returns for each column whether it is fetched as a number.
    std::vector<bool> ReadColumns(TOdbcResult& Result);
    void FetchRows(TOdbcResult& Result, const std::vector<bool>& Numbers);
    TOdbcValue ReadNumber(unsigned short Column);
    TOdbcValue ReadText(unsigned short Column);

    const TOdbcConnection& Owner;
    void* Stmt = nullptr;
    std::size_t TextLimit = SIZE_MAX;
};

} // namespace zz
