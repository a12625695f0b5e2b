// Entries of the local system log, written as one datagram each: in journald's native
// protocol where journald runs, otherwise in the classic syslog layout to the log socket that
// rsyslog listens on.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zz {

// The classic log socket of the local machine.
inline constexpr std::string_view DefaultSystemLogPath = "/dev/log";

// journald's socket for entries in its native protocol; present where journald runs.
inline constexpr std::string_view DefaultJournalPath = "/run/systemd/journal/socket";

// The head of an entry in the classic local syslog layout "<PRI>Mmm dd hh:mm:ss IDENT[PID]: ",
// which the message follows. Priority is a facility and a severity of <syslog.h> combined
// (LOG_USER | LOG_ERR).
std::string FormatSystemLogHead(int Priority, std::string_view Identifier, const std::tm& LocalTime,
                                long Pid);

// Both writers send one entry from this process and are safe from any thread: nothing is
// shared between calls. They never fail towards the caller: an entry that cannot be delivered
// is lost, and a message too long for one datagram is cut to fit, on a character boundary.

// Sends one entry in the classic layout, stamped with the current local time.
void WriteSystemLog(std::string_view SocketPath, int Priority, std::string_view Identifier,
                    std::string_view Message);

// Sends one entry in journald's native protocol, with the fields PRIORITY (the severity),
// SYSLOG_FACILITY (the facility number), SYSLOG_IDENTIFIER, SYSLOG_PID and MESSAGE; journald
// keeps the identifier as given, blanks included.
void WriteJournal(std::string_view SocketPath, int Priority, std::string_view Identifier,
                  std::string_view Message);

} // namespace zz
