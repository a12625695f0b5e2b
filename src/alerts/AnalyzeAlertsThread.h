// The retrieval worker: runs one check's two queries away from the main thread, has the main
// thread merge the rows into today's queue, and tells the "Today's Alerts" window it is done.
#pragma once

#include "platform/OdbcFreeTds.h"

#include <cstdint>
#include <string>

namespace zz {

class IMessageWindow;
class TOdbcStatement;

class TAnalyzeAlertsThread {
public:
    // Set by the check start before Start.
    std::string Catalog;
    std::string UserID;
    std::string Password;
    std::string Server;
    TTdsEncryption Encryption = TTdsEncryption::Request;
    std::string CaFile; // empty: the server's certificate is not checked
    IMessageWindow* NotifyWnd = nullptr;
    std::string UpdatesSQL; // or "@NULL": not run
    std::string VirusSQL;   // or "@NULL": not run
    bool Manual = false;

    TAnalyzeAlertsThread() = default;
    // Posts WM_ALERTSCHECKED to NotifyWnd on every path, also for a worker never started:
    // WParam 100 for a manual check, else 0; LParam 1 when this worker's check found rows.
    ~TAnalyzeAlertsThread();
    TAnalyzeAlertsThread(const TAnalyzeAlertsThread&) = delete;
    TAnalyzeAlertsThread& operator=(const TAnalyzeAlertsThread&) = delete;

    // Runs the check on a thread of its own; the worker destroys itself there when done.
    // Throws std::runtime_error "Thread creation error: ..." when the system refuses the
    // thread; the worker then still belongs to the caller.
    void Start();

    // The check alone, on the calling thread: runs the queries and leaves their rows in
    // ResultQueue without merging them into today's queue. For a one-off check that only reports
    // what the server returned; called on the main thread, its hand-offs run at once.
    void Check();

    // Hand-offs run on the main thread while the worker waits.
    static void MergeResults();
    static void ReportConnectError();
    static void ReportLoadError();

private:
    void Execute();
    void LoadAlerts();
    void LoadQuery(TOdbcStatement& Query, const std::string& SQL, std::uint8_t IsVirus);

    bool Executed = false;
};

} // namespace zz
