/*
 * Starts at most one background retrieval of today's alerts at a time. Both query texts are built
 * first, and a worker is made only when at least one of them is wanted. The worker carries the
 * built-in database login and the window that will receive its end. AnalyzeThread marks the
 * running worker from its start until the completion message is handled.
 */
#include "alerts/CheckForAlerts.h"

#include "alerts/AlertsQueue.h"
#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"
#include "settings/SettingsRecords.h"
#include "shell/EventLog.h"

#include <exception>
#include <memory>

namespace zz {

TAnalyzeAlertsThread* AnalyzeThread = nullptr;

namespace {

constexpr std::uint8_t EventTypeError = 2;

} // namespace

std::unique_ptr<TAnalyzeAlertsThread> PrepareAlertsCheck(IMessageWindow& Window, bool Manual) {
    std::string UpdatesSQL = BuildUpdatesSQL(AlertOptions, AlertsQueue);
    std::string VirusSQL = BuildVirusSQL(AlertOptions, AlertsQueue);
    // When neither query is wanted, no worker is made and CheckForAlerts returns without starting
    // anything.
    if (UpdatesSQL == NullSQL && VirusSQL == NullSQL)
        return nullptr;
    auto Worker = std::make_unique<TAnalyzeAlertsThread>();
    Worker->NotifyWnd = &Window;
    Worker->Catalog = DBCatalog;
    Worker->UserID = DBUser;
    Worker->Password = DBPassword;
    Worker->Server = DBServer;
    // The build setting decides between refusing a server that cannot encrypt and merely asking
    // for encryption.
    Worker->Encryption = DBRequireEncryption ? TTdsEncryption::Require : TTdsEncryption::Request;
    Worker->CaFile = DBCaFile;
    Worker->UpdatesSQL = std::move(UpdatesSQL);
    Worker->VirusSQL = std::move(VirusSQL);
    Worker->Manual = Manual;
    return Worker;
}

void CheckForAlerts(bool Manual) {
    // Without a receiver the completion message would be lost and AnalyzeThread stay set.
    IMessageWindow* const Window = AlertsWindow();
    // A second call while a worker runs returns at once, which keeps the count of running workers
    // at one or zero.
    if (AnalyzeThread || !Window)
        return;
    std::unique_ptr<TAnalyzeAlertsThread> Worker;
    try {
        Worker = PrepareAlertsCheck(*Window, Manual);
        if (!Worker)
            return;
        // The worker is marked as running before Start, so a Start that throws is undone by the
        // catch below.
        AnalyzeThread = Worker.get();
        Worker->Start();
        // From here on the worker owns itself.
        Worker.release();
    } catch (const std::exception& Error) {
        LogEvent(Error.what(), EventTypeError);
        // Destroying the unstarted worker posts its completion message.
        Worker.reset();
        // Clearing the mark lets the next call start a fresh check.
        AnalyzeThread = nullptr;
    }
}

} // namespace zz
