/*
 * Runs first-run defaults, settings, the queue load (each item added to the alert list), a first
 * check and the schedule, in that order. The first std::exception skips the steps after it and
 * goes to ShowError.
 */
#include "shell/StartupChain.h"

#include "alerts/CheckForAlerts.h"
#include "alerts/QueueFile.h"
#include "settings/FirstRun.h"
#include "settings/SettingsReaders.h"
#include "ui/Dispatcher.h"
#include "ui/Scheduler.h"

#include <exception>

namespace zz {

void RunStartupChain(const std::function<void(const std::string& Message)>& ShowError) {
    try {
        RunFirstRun();
        LoadSettings();
        LoadQueue([](const TAlertItem& Item) { AddAlertToList(Item); });
        CheckForAlerts(false);
        ApplySchedule();
    } catch (const std::exception& Error) {
        ShowError(Error.what());
    }
}

} // namespace zz
