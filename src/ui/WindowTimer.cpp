#include "ui/WindowTimer.h"

#include <utility>

namespace zz {

TWindowTimer::TWindowTimer(std::function<void()> OnTimer, std::int32_t Milliseconds)
    : OnTimer(std::move(OnTimer)) {
    Timer.setSingleShot(true);
    // A coarse QTimer rounds waits of 20 s and more to whole seconds, which would turn the
    // 59880 ms of the scheduler into a full minute.
    Timer.setTimerType(Qt::PreciseTimer);
    Timer.setInterval(Milliseconds);
    QObject::connect(&Timer, &QTimer::timeout, &Timer, [this] { Tick(); });
}

void TWindowTimer::Enable() {
    if (IsEnabled)
        return;
    IsEnabled = true;
    Timer.start();
}

void TWindowTimer::Disable() {
    IsEnabled = false;
    Timer.stop();
}

void TWindowTimer::SetInterval(std::int32_t Milliseconds) {
    Timer.setInterval(Milliseconds);
}

void TWindowTimer::Tick() {
    OnTimer();
    // Unless the handler disabled the timer, or disabled and enabled it (which armed it anew).
    if (IsEnabled && !Timer.isActive())
        Timer.start();
}

} // namespace zz
