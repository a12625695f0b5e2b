// How the inspect commands print what they found.
#pragma once

#include "alerts/AlertItem.h"
#include "inspect/JsonWriter.h"

#include <nlohmann/json.hpp>

namespace zz {

// Members keep the order in which they are set, so the output reads as documented.
using TJson = nlohmann::ordered_json;

// Writes Document to stdout as one newline-terminated document. Bytes that are not UTF-8 (a
// foreign title, a path in another encoding) are printed as U+FFFD instead of failing.
void PrintJson(const TJson& Document);

// {"Title", "Alert", "ID", "IsVirus", "Shown", "DetailURL"}; flags as booleans (non-zero is set),
// Alert as stored.
void WriteAlert(TJsonWriter& Writer, const TAlertItem& Item);

} // namespace zz
