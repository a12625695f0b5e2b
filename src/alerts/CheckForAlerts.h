// Starting a check: the two query texts and one retrieval worker, never two at once.
#pragma once

class QObject;

namespace zz {

class TAnalyzeAlertsThread;

// The running worker, or nullptr when no check runs; main thread only. Whoever handles
// WM_ALERTSCHECKED sets it back to nullptr. Only compared, never used: the worker frees itself.
extern TAnalyzeAlertsThread* AnalyzeThread;

// The "Today's Alerts" window, which receives every check's WM_ALERTSCHECKED.
void SetAlertsWindow(QObject* Window);

// Starts a check unless one runs or neither query is wanted; the outcome arrives as
// WM_ALERTSCHECKED, with WParam 100 when Manual. A thread the system refuses is logged.
void CheckForAlerts(bool Manual);

} // namespace zz
