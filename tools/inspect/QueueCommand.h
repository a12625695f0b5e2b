// The records of a queue file.
#pragma once

#include "inspect/CommandLine.h"

namespace zz {

// queue FILE: the file's whole records as a JSON array, in file order.
int InspectQueue(const TCommandLine& Args);

} // namespace zz
