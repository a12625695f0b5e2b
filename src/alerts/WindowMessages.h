// The two messages posted to the "Today's Alerts" window, as Qt events with two parameters.
#pragma once

#include <QEvent>

#include <cstdint>

namespace zz {

// A check has ended. WParam: 100 for a check started by hand, else 0. LParam: 1 when the check
// found rows, else 0.
inline constexpr QEvent::Type WM_ALERTSCHECKED = QEvent::Type(38654);
// A popup has closed. Both parameters 0.
inline constexpr QEvent::Type WM_POPUPCLOSED = QEvent::Type(38655);

class TMessageEvent : public QEvent {
public:
    TMessageEvent(QEvent::Type Msg, std::intptr_t WParam, std::intptr_t LParam)
        : QEvent(Msg), WParam(WParam), LParam(LParam) {}

    const std::intptr_t WParam;
    const std::intptr_t LParam;
};

} // namespace zz
