// The "Today's Alerts" window as the receiver of every check's completion message. A worker
// may end at any moment, also while the window is being destroyed at exit, so posting to it
// and unregistering it exclude each other.
#pragma once

class QEvent;
class QObject;

namespace zz {

// Registers the receiver of WM_ALERTSCHECKED; nullptr unregisters it. Main thread only. After
// it returns, nothing is posted to the previous window any more.
void SetAlertsWindow(QObject* Window);

// The registered window, or nullptr. Main thread only.
QObject* AlertsWindow();

// Posts Event to Target when Target is still the registered window; otherwise the event is
// dropped. Any thread; takes ownership of Event.
void PostToAlertsWindow(QObject* Target, QEvent* Event);

} // namespace zz
