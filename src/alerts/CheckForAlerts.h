// Starting a check: the two query texts and one retrieval worker, never two at once.
#pragma once

#include "alerts/AlertsWindow.h"

#include <memory>

namespace zz {

class TAnalyzeAlertsThread;

// The running worker, or nullptr when no check runs; main thread only. Whoever handles
// WM_ALERTSCHECKED sets it back to nullptr. Only compared, never used: the worker frees itself.
extern TAnalyzeAlertsThread* AnalyzeThread;

// A worker for a manual or scheduled check with the current options, excluding the records of
// today's queue, that will report to Window; nullptr when neither query is wanted.
std::unique_ptr<TAnalyzeAlertsThread> PrepareAlertsCheck(IMessageWindow& Window, bool Manual);

// Starts a check unless one runs, neither query is wanted or no window would receive its end; the
// outcome arrives as WM_ALERTSCHECKED, with WParam 100 when Manual. A thread the system refuses is
// logged.
void CheckForAlerts(bool Manual);

} // namespace zz
