// Stands in for the "Today's Alerts" window: records the WM_ALERTSCHECKED messages it receives.
#pragma once

#include "alerts/WindowMessages.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

struct TRecordedMessage {
    std::intptr_t WParam;
    std::intptr_t LParam;
    bool operator==(const TRecordedMessage&) const = default;
};

class TMessageRecorder : public QObject {
public:
    std::vector<TRecordedMessage> Messages;
    // Runs after each recorded message, as the window's completion handler would.
    std::function<void()> OnChecked;

    bool event(QEvent* Event) override {
        if (Event->type() != zz::WM_ALERTSCHECKED)
            return QObject::event(Event);
        const auto* Message = static_cast<zz::TMessageEvent*>(Event);
        Messages.push_back({Message->WParam, Message->LParam});
        if (OnChecked)
            OnChecked();
        return true;
    }
};
