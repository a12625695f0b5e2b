#include "shell/EventLog.h"

#include "common/AppConst.h"
#include "platform/SystemLog.h"

#include <mutex>
#include <optional>
#include <syslog.h>
#include <utility>

namespace zz {

namespace {

// Syslog priority of each event type code; other codes are not logged. Types 0 to 3 belong
// to the user facility: success is a notice (normal but worth noting), then warning, err and
// info. The audit types 4 and 5 go to authpriv, the facility of security records, which the
// syslog daemons keep in the access-restricted log: success as info, failure as warning, as a
// refused access is a finding rather than a fault of the notifier.
std::optional<int> SyslogPriorityOf(std::uint8_t EventType) {
    switch (EventType) {
    case 0:
        return LOG_USER | LOG_NOTICE;
    case 1:
        return LOG_USER | LOG_WARNING;
    case 2:
        return LOG_USER | LOG_ERR;
    case 3:
        return LOG_USER | LOG_INFO;
    case 4:
        return LOG_AUTHPRIV | LOG_INFO;
    case 5:
        return LOG_AUTHPRIV | LOG_WARNING;
    default:
        return std::nullopt;
    }
}

// The installed sink. Guarded so that a sink may be swapped while another thread logs.
struct TSinkSlot {
    std::mutex Lock;
    TEventSink Sink = SystemLogSink(std::string(DefaultSystemLogPath));
};

TSinkSlot& SinkSlot() {
    static TSinkSlot Slot;
    return Slot;
}

} // namespace

void LogEvent(std::string_view Message, std::uint8_t EventType) {
    if (!SyslogPriorityOf(EventType))
        return;
    // A failing sink must not reach the caller, whose own failure is being reported.
    try {
        TEventSink Sink;
        {
            std::lock_guard Guard(SinkSlot().Lock);
            Sink = SinkSlot().Sink;
        }
        if (Sink)
            Sink(EventType, Message);
    } catch (...) {
    }
}

TEventSink SetEventSink(TEventSink Sink) {
    std::lock_guard Guard(SinkSlot().Lock);
    return std::exchange(SinkSlot().Sink, std::move(Sink));
}

TEventSink SystemLogSink(std::string SocketPath) {
    return [Path = std::move(SocketPath)](std::uint8_t EventType, std::string_view Message) {
        if (const std::optional<int> Priority = SyslogPriorityOf(EventType))
            WriteSystemLog(Path, *Priority, EventSourceName, Message);
    };
}

} // namespace zz
