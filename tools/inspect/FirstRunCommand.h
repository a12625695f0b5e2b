// What a first run would choose on a described Windows system, without writing anything.
#pragma once

#include "inspect/CommandLine.h"

namespace zz {

// first-run --facts FILE: {"family", "productType", "keys"}, the keys being the "Alerts" keys a
// first run would set to "1", in order. FILE is a JSON object whose members are named after the
// fields of TOsFacts, each optional with the same default.
int InspectFirstRun(const TCommandLine& Args);

} // namespace zz
