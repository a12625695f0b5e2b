// One database row of a check turned into an alert record.
#pragma once

#include "alerts/AlertItem.h"
#include "platform/OdbcResult.h"

#include <cstddef>
#include <cstdint>

namespace zz {

// The record for row Row of Result: columns "Alert", "Title" and "ID" by name, the title cut to
// 499 bytes, Alert and ID cut to their low 8 and 32 bits, Shown 0, all other bytes zero. Throws
// TOdbcError for a missing column, NULL or a value that does not convert.
TAlertItem AlertFromRow(const TOdbcResult& Result, std::size_t Row, std::uint8_t IsVirus);

} // namespace zz
