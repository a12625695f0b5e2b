// One database row of a check turned into an alert record.
#pragma once

#include "alerts/AlertItem.h"
#include "platform/OdbcResult.h"

#include <cstddef>
#include <cstdint>

namespace zz {

// Where a result holds the columns "Alert", "Title" and "ID", found by name once for all of its
// rows. Throws TOdbcError 42S22 when one is missing.
struct TAlertColumns {
    explicit TAlertColumns(const TOdbcResult& Result);

    std::size_t Alert;
    std::size_t Title;
    std::size_t ID;
};

// Sets every byte of Item from row Row of Result: the title cut to 499 bytes, Alert and ID cut
// to their low 8 and 32 bits, Shown 0, all other bytes zero. The record is written where it
// lies, which spares a copy per row. Throws TOdbcError for NULL or a value that does not
// convert, leaving Item part-written.
void AlertFromRow(const TOdbcResult& Result, const TAlertColumns& Columns, std::size_t Row,
                  std::uint8_t IsVirus, TAlertItem& Item);

} // namespace zz
