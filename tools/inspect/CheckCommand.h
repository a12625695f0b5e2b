// One real check against the alert database, run as the notifier's worker runs it.
#pragma once

#include "inspect/CommandLine.h"

namespace zz {

// check --dir DIR: options from DIR/settings.ini, exclusions from today's queue file in DIR/Temp
// (read only), then CheckForAlerts(true) on a plain message loop. Prints the texts, the records
// found, the event-log entries and the completion message. Exit 0 when the server was reached,
// 1 when not, 2 when neither query is wanted.
int InspectCheck(const TCommandLine& Args);

} // namespace zz
