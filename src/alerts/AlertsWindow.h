// The "Today's Alerts" window as the receiver of every check's completion message. A worker
// may end at any moment, also while the window is being destroyed at exit, so posting to it
// and unregistering it exclude each other.
#pragma once

#include <cstdint>

namespace zz {

class IMessageWindow;

// Registers the receiver of WM_ALERTSCHECKED; nullptr unregisters it. Main thread only. After
// it returns, nothing is posted to the previous window any more.
void SetAlertsWindow(IMessageWindow* Window);

// The registered window, or nullptr. Main thread only.
IMessageWindow* AlertsWindow();

// Posts the message through the process's message loop when Target is still the registered
// window; otherwise the message is dropped. Any thread.
void PostToAlertsWindow(IMessageWindow* Target, std::uint32_t Msg, std::intptr_t WParam,
                        std::intptr_t LParam);

} // namespace zz
