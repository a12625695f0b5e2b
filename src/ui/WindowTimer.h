// A timer of the "Today's Alerts" window on Qt: its tick handler runs on the main thread, and
// the next wait starts only when the handler has returned.
#pragma once

#include "ui/NotificationPorts.h"

#include <QTimer>

#include <cstdint>
#include <functional>

namespace zz {

class TWindowTimer final : public ITimer {
public:
    // Created disabled. Lives on the thread that creates it, which must run an event loop.
    TWindowTimer(std::function<void()> OnTimer, std::int32_t Milliseconds);

    void Enable() override;
    void Disable() override;
    bool Enabled() const override { return IsEnabled; }
    void SetInterval(std::int32_t Milliseconds) override;
    std::int32_t Interval() const override { return Timer.interval(); }

private:
    void Tick();

    // Single-shot, armed again after each tick: a periodic QTimer would tick again while a
    // handler still runs the event loop.
    QTimer Timer;
    std::function<void()> OnTimer;
    bool IsEnabled = false;
};

} // namespace zz
