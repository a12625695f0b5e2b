// The two query texts a check would send.
#pragma once

#include "inspect/CommandLine.h"

namespace zz {

// queries --dir DIR [--queue FILE | --date YYYY-MM-DD]: the texts CheckForAlerts builds from the
// options in DIR/settings.ini and the records of the queue file (by default the day's file in
// DIR/Temp, today unless --date names the day; a missing day's file is an empty queue).
int InspectQueries(const TCommandLine& Args);

} // namespace zz
