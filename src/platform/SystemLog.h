// Entries of the local system log, written as one datagram each to the log socket that
// journald and rsyslog listen on.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zz {

// The log socket of the local machine.
inline constexpr std::string_view DefaultSystemLogPath = "/dev/log";

// The head of an entry in the classic local syslog layout "<PRI>Mmm dd hh:mm:ss IDENT[PID]: ",
// which the message follows. Priority is a facility and a severity of <syslog.h> combined
// (LOG_USER | LOG_ERR).
std::string FormatSystemLogHead(int Priority, std::string_view Identifier, const std::tm& LocalTime,
                                long Pid);

// Sends one entry stamped with the current local time and this process's id. Safe from any
// thread: nothing is shared between calls. Never fails towards the caller: an entry that
// cannot be delivered is lost, and a message too long for one datagram is cut to fit.
void WriteSystemLog(std::string_view SocketPath, int Priority, std::string_view Identifier,
                    std::string_view Message);

} // namespace zz
