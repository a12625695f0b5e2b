// Status reports of the notifier as a service manager receives them on its notify socket.
#pragma once

#include "DatagramSocket.h"

#include <chrono>
#include <map>
#include <string>

namespace zz::e2e {

// One report: its assignments by name ("STATUS" → "running", "X_CHECKPOINT" → "0", ...).
using TReport = std::map<std::string, std::string>;

TReport ParseReport(const std::string& Datagram);

// The next report within Timeout; an empty report when none came.
TReport NextReport(TDatagramSocket& Socket,
                   std::chrono::milliseconds Timeout = std::chrono::seconds(20));

} // namespace zz::e2e
