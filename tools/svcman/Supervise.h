// The service manager's run: one service under a notify socket of its own.
#pragma once

#include "svcman/SvcmanOptions.h"

namespace zz {

// Starts the service of Options and, until it ends, prints each status report it sends as one
// line on stdout and passes signals on to it; then prints the reports still queued and
// "exited N". Returns N, the service's exit status, or 127 when its program cannot be started.
// Throws std::system_error when the socket or the signals cannot be set up.
int Supervise(const TSvcmanOptions& Options);

} // namespace zz
