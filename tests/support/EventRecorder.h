// Records the event-log entries written while it lives, instead of sending them to the system log.
#pragma once

#include "shell/EventLog.h"

#include <cstdint>
#include <string>
#include <vector>

struct TLogEntry {
    std::uint8_t EventType;
    std::string Message;
    bool operator==(const TLogEntry&) const = default;
};

class TEventRecorder {
public:
    explicit TEventRecorder(std::vector<TLogEntry>& Log)
        : Previous(zz::SetEventSink(
              [&Log](std::string_view, std::uint8_t Type, std::string_view Message) {
                  Log.push_back({Type, std::string(Message)});
              })) {}
    ~TEventRecorder() { zz::SetEventSink(std::move(Previous)); }
    TEventRecorder(const TEventRecorder&) = delete;
    TEventRecorder& operator=(const TEventRecorder&) = delete;

private:
    zz::TEventSink Previous;
};
