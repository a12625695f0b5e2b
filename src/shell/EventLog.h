// The notifier's own event-log entries: failures of background alert work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zz {

// Writes one entry of the notifier's own event source; never fails towards the caller.
void LogEvent(std::string_view Message, std::uint8_t EventType);

// Where LogEvent's entries go. The default writes to the system log; a tool that prints
// the entries instead of logging them installs its own. Returns the previous sink.
using TEventSink = std::function<void(std::uint8_t EventType, std::string_view Message)>;
TEventSink SetEventSink(TEventSink Sink);

// A sink writing to the system log socket at SocketPath; the default sink is one of these on
// the machine's log socket.
TEventSink SystemLogSink(std::string SocketPath);

} // namespace zz
