// The event-log entries of the notifier and of its service host: failures of background work,
// written to the system log under the name of their source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zz {

// Writes one entry of the notifier's own event source; never fails towards the caller.
void LogEvent(std::string_view Message, std::uint8_t EventType);

// Writes one error entry (event type 2) under Source: the service host's own failures, logged
// under the executable's file name or under "TavrinService". Never fails towards the caller.
void LogHostError(std::string_view Source, std::string_view Message);

// Runs Action when the process ends through exit() rather than its own exit path, as Qt ends
// it when the display goes away; Action may still log.
void AtUnplannedExit(void (*Action)());

// Where the entries of LogEvent and LogHostError go. A tool that prints the entries instead of
// logging them installs its own sink. Returns the previous sink.
using TEventSink =
    std::function<void(std::string_view Source, std::uint8_t EventType, std::string_view Message)>;
TEventSink SetEventSink(TEventSink Sink);

// A sink writing to the classic system log socket at SocketPath.
TEventSink SystemLogSink(std::string SocketPath);

// A sink writing to journald's native socket at SocketPath.
TEventSink JournalSink(std::string SocketPath);

// The sink installed at first use, chosen from the environment as it stands at this call, so
// that tests keep off the real system log: ZOZUZIZU_JOURNAL_SOCKET names a journald socket to
// write to; otherwise ZOZUZIZU_SYSLOG_SOCKET names a classic log socket to write to; an empty
// one discards the entries. With neither, each entry goes to journald where it runs and to
// the machine's classic log socket elsewhere.
TEventSink DefaultEventSink();

} // namespace zz
