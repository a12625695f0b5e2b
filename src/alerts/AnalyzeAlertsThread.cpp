#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/AlertsWindow.h"

#include "alerts/AlertFromRow.h"
#include "alerts/AlertsQueue.h"
#include "alerts/QueryBuilder.h"
#include "alerts/WindowMessages.h"
#include "platform/MessageLoop.h"
#include "platform/OdbcConnection.h"
#include "platform/OdbcEnvironment.h"
#include "platform/OdbcFreeTds.h"
#include "platform/OdbcStatement.h"
#include "platform/ThreadStart.h"
#include "shell/EventLog.h"

#include <chrono>
#include <cstring>
#include <malloc.h>
#include <stdexcept>
#include <vector>

namespace zz {

namespace {

constexpr std::chrono::seconds LoginTimeout{15};
constexpr std::chrono::seconds QueryTimeout{30};
constexpr std::uint8_t EventTypeError = 2;

// Runs Routine on the main thread and waits for it; a failure there is raised here.
void Synchronize(void (*Routine)()) {
    MessageLoop().Send(Routine);
}

} // namespace

TAnalyzeAlertsThread::~TAnalyzeAlertsThread() {
    // A worker that never ran found nothing, whatever an earlier check left in ResultQueue.
    const bool Found = Executed && !ResultQueue.Empty();
    PostToAlertsWindow(NotifyWnd, WM_ALERTSCHECKED, Manual ? 100 : 0, Found ? 1 : 0);
}

void TAnalyzeAlertsThread::Start() {
    const std::string Error = StartThread([this] {
        // Whatever escapes the check, the worker must end and post its completion message.
        try {
            Execute();
        } catch (...) {
        }
        delete this;
    });
    if (!Error.empty())
        throw std::runtime_error("Thread creation error: " + Error);
}

void TAnalyzeAlertsThread::Execute() {
    Check();
    Synchronize(MergeResults);
}

void TAnalyzeAlertsThread::Check() {
    Executed = true;
    LoadAlerts();
    // The connection's and the result's buffers are free by now, but the heap keeps their
    // pages; hand them back, or the idle notifier holds them until the next check.
    malloc_trim(0);
}

void TAnalyzeAlertsThread::LoadAlerts() {
    ResultQueue.SetLength(0);
    try {
        TOdbcEnvironment Environment;
        TOdbcConnection Connection(Environment);
        try {
            TFreeTdsOptions Options;
            Options.Encryption = Encryption;
            Options.CaFile = CaFile;
            // A record keeps 499 bytes of a title and the driver holds whole values: the server
            // is asked for no more of a long one than that, which 500 UTF-16 units hold.
            Options.TextSize = 2 * sizeof(TAlertItem::Title);
            const std::string Text = FreeTdsConnectionString(
                FreeTdsDriver(Environment), {Server, Catalog, UserID, Password}, Options);
            Connection.Open(Text, LoginTimeout);
        } catch (...) {
            Synchronize(ReportConnectError);
            return;
        }
        TOdbcStatement Query(Connection);
        Query.SetQueryTimeout(QueryTimeout);
        // A record keeps 499 bytes of a title; one byte more tells where the last whole
        // character ends.
        Query.LimitText(sizeof(TAlertItem::Title));
        if (UpdatesSQL != NullSQL)
            LoadQuery(Query, UpdatesSQL, 0);
        if (VirusSQL != NullSQL)
            LoadQuery(Query, VirusSQL, 1);
        Connection.Close();
    } catch (...) {
        Synchronize(ReportLoadError);
    }
}

// Appends the rows of one query after the records already in ResultQueue. When a row cannot
// be read, or the fetch broke off, the rows before it stay and no empty record is left behind.
// Each row is let go once its record holds it, so no text is held twice.
void TAnalyzeAlertsThread::LoadQuery(TOdbcStatement& Query, const std::string& SQL,
                                     std::uint8_t IsVirus) {
    TOdbcResult Result = Query.Open(SQL);
    const std::size_t Base = ResultQueue.Length();
    ResultQueue.SetLength(Base + Result.Rows.size());
    std::size_t Read = 0;
    try {
        if (!Result.Rows.empty()) {
            const TAlertColumns Columns(Result);
            for (; Read < Result.Rows.size(); ++Read) {
                AlertFromRow(Result, Columns, Read, IsVirus, ResultQueue[Base + Read]);
                std::vector<TOdbcValue>().swap(Result.Rows[Read]);
            }
        }
    } catch (...) {
        ResultQueue.SetLength(Base + Read);
        throw;
    }
    if (Result.Failure)
        throw *Result.Failure;
}

void TAnalyzeAlertsThread::MergeResults() {
    if (ResultQueue.Empty())
        return;
    const std::size_t Base = AlertsQueue.Length();
    AlertsQueue.SetLength(Base + ResultQueue.Length());
    for (std::size_t i = 0; i < ResultQueue.Length(); ++i) {
        const TAlertItem& From = ResultQueue[i];
        TAlertItem& To = AlertsQueue[Base + i];
        To.Alert = From.Alert;
        std::memcpy(To.Title, From.Title, sizeof To.Title);
        To.ID = From.ID;
        To.Shown = From.Shown;
        To.IsVirus = From.IsVirus;
    }
}

void TAnalyzeAlertsThread::ReportConnectError() {
    LogEvent("Cannot connect to Velantis server", EventTypeError);
}

void TAnalyzeAlertsThread::ReportLoadError() {
    LogEvent("An error has occured while loading data from server", EventTypeError);
}

} // namespace zz
