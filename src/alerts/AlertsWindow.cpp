/*
 * Holds the one registered alerts window behind a single mutex. Posting compares the target with
 * the registration under that same lock, so once SetAlertsWindow returns, nothing further reaches
 * the old window.
 */
#include "alerts/AlertsWindow.h"

#include "platform/MessageLoop.h"

#include <mutex>

namespace zz {

namespace {

std::mutex WindowLock;
IMessageWindow* Registered = nullptr;

} // namespace

void SetAlertsWindow(IMessageWindow* Window) {
    std::lock_guard Guard(WindowLock);
    Registered = Window;
}

IMessageWindow* AlertsWindow() {
    std::lock_guard Guard(WindowLock);
    return Registered;
}

void PostToAlertsWindow(IMessageWindow* Target, std::uint32_t Msg, std::intptr_t WParam,
                        std::intptr_t LParam) {
    std::lock_guard Guard(WindowLock);
    if (Target && Target == Registered)
        MessageLoop().Post(*Target, {Msg, WParam, LParam});
}

} // namespace zz
