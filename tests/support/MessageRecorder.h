// Stands in for the "Today's Alerts" window: records the WM_ALERTSCHECKED messages it receives.
#pragma once

#include "alerts/WindowMessages.h"
#include "ui/QtMessageLoop.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TRecordedMessage {
    std::intptr_t WParam;
    std::intptr_t LParam;
    bool operator==(const TRecordedMessage&) const = default;
};

class TMessageRecorder : public zz::TQtMessageWindow<QObject> {
public:
    std::vector<TRecordedMessage> Messages;
    // Runs after each recorded message, as the window's completion handler would.
    std::function<void()> OnChecked;

    void WindowProc(const zz::TWindowMessage& Message) override {
        if (Message.Msg != zz::WM_ALERTSCHECKED)
            return;
        Messages.push_back({Message.WParam, Message.LParam});
        if (OnChecked)
            OnChecked();
    }
};
