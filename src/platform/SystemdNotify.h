// Status reports to systemd over the notify protocol: one datagram of newline-separated
// assignments to the socket named by NOTIFY_SOCKET.
#pragma once

#include "platform/ServiceControlManager.h"

#include <string>
#include <string_view>

namespace zz {

// The datagram for one status report: systemd's own assignments (READY=1 when running,
// STOPPING=1 when stop pending, a longer start or stop timeout while pending, STATUS= the
// state's name) followed by the whole status record as X_ assignments.
std::string NotifyMessage(const TServiceStatus& Status);

// Sends Message to the notify socket at Address, a path or, starting with '@', an abstract
// socket name. Returns the failure, or nothing once the datagram is sent.
TServiceError SendNotify(std::string_view Address, std::string_view Message);

} // namespace zz
