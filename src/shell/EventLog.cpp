#include "shell/EventLog.h"

#include "common/AppConst.h"
#include "platform/SystemLog.h"

#include <cstdlib>
#include <filesystem>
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

// The type of the host's entries, all errors.
constexpr std::uint8_t HostErrorType = 2;

// The installed sink. Guarded so that a sink may be swapped while another thread logs.
struct TSinkSlot {
    std::mutex Lock;
    TEventSink Sink = DefaultEventSink();
};

TSinkSlot& SinkSlot() {
    static TSinkSlot Slot;
    return Slot;
}

// Writes one entry through the installed sink.
void Emit(std::string_view Source, std::uint8_t EventType, std::string_view Message) {
    // A failing sink must not reach the caller, whose own failure is being reported.
    try {
        TEventSink Sink;
        {
            std::lock_guard Guard(SinkSlot().Lock);
            Sink = SinkSlot().Sink;
        }
        if (Sink)
            Sink(Source, EventType, Message);
    } catch (...) {
    }
}

} // namespace

void AtUnplannedExit(void (*Action)()) {
    // Made first, so that the slot outlives Action: exit() ends what was made after.
    SinkSlot();
    std::atexit(Action);
}

void LogEvent(std::string_view Message, std::uint8_t EventType) {
    if (SyslogPriorityOf(EventType))
        Emit(EventSourceName, EventType, Message);
}

void LogHostError(std::string_view Source, std::string_view Message) {
    Emit(Source, HostErrorType, Message);
}

TEventSink SetEventSink(TEventSink Sink) {
    std::lock_guard Guard(SinkSlot().Lock);
    return std::exchange(SinkSlot().Sink, std::move(Sink));
}

TEventSink SystemLogSink(std::string SocketPath) {
    return [Path = std::move(SocketPath)](std::string_view Source, std::uint8_t EventType,
                                          std::string_view Message) {
        if (const std::optional<int> Priority = SyslogPriorityOf(EventType))
            WriteSystemLog(Path, *Priority, Source, Message);
    };
}

TEventSink JournalSink(std::string SocketPath) {
    return [Path = std::move(SocketPath)](std::string_view Source, std::uint8_t EventType,
                                          std::string_view Message) {
        if (const std::optional<int> Priority = SyslogPriorityOf(EventType))
            WriteJournal(Path, *Priority, Source, Message);
    };
}

TEventSink DefaultEventSink() {
    if (const char* Path = std::getenv("ZOZUZIZU_JOURNAL_SOCKET"))
        return JournalSink(Path);
    if (const char* Path = std::getenv("ZOZUZIZU_SYSLOG_SOCKET"))
        return SystemLogSink(Path);
    // Asked at each entry, as journald may start or stop while the program runs.
    return [](std::string_view Source, std::uint8_t EventType, std::string_view Message) {
        const std::optional<int> Priority = SyslogPriorityOf(EventType);
        if (!Priority)
            return;
        std::error_code Error;
        if (std::filesystem::is_socket(DefaultJournalPath, Error))
            WriteJournal(DefaultJournalPath, *Priority, Source, Message);
        else
            WriteSystemLog(DefaultSystemLogPath, *Priority, Source, Message);
    };
}

} // namespace zz
