/*
 * Tests CheckForAlerts, which builds a TAnalyzeAlertsThread, stores it in the global AnalyzeThread
 * and hands it to the thread starter. It does so only when an alerts window is registered, the
 * options ask for something and no worker is already running. The fixture replaces the starter so
 * that no thread or database is reached: the starter either returns a refusal text or keeps the
 * body without running it. Window.OnChecked clears AnalyzeThread when a completion is recorded,
 * which lets a test see the one-worker guard reopen.
 */
#include "alerts/CheckForAlerts.h"
#include "alerts/AlertsQueue.h"
#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"
#include "platform/ThreadStart.h"
#include "settings/SettingsRecords.h"
#include "shell/EventLog.h"

#include "EventRecorder.h"
#include "MessageRecorder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zz;

namespace {

// Globals as at start-up, a recording window and event log, and a thread starter that either
// refuses or holds the worker's body without running it (no database is reached).
class CheckForAlertsTest : public testing::Test {
protected:
    void SetUp() override {
        AlertsQueue.SetLength(0);
        ResultQueue.SetLength(0);
        AlertOptions = 0;
        AnalyzeThread = nullptr;
        SetAlertsWindow(&Window);
        Window.OnChecked = [] { AnalyzeThread = nullptr; };
        // Each attempt is counted. A non-empty Refusal is returned as the error text; otherwise
        // the body is kept unrun and an empty string reports success.
        PreviousStarter = SetThreadStarter([this](TThreadBody Body) {
            ++Starts;
            if (!Refusal.empty())
                return Refusal;
            Held.push_back(std::move(Body));
            return std::string();
        });
    }

    void TearDown() override {
        // A held worker was never started: destroying it is its whole life.
        delete AnalyzeThread;
        // Delivers the message the deleted worker posted, so it cannot reach a later test's
        // recorder.
        QCoreApplication::sendPostedEvents();
        Held.clear();
        // Restoring the previous starter keeps the fake from reaching other tests.
        SetThreadStarter(std::move(PreviousStarter));
        SetAlertsWindow(nullptr);
        AlertsQueue.SetLength(0);
        ResultQueue.SetLength(0);
        AlertOptions = 0;
        AnalyzeThread = nullptr;
    }

    TMessageRecorder Window;
    std::vector<TLogEntry> Log;
    std::string Refusal;
    int Starts = 0;
    std::vector<TThreadBody> Held;

private:
    TEventRecorder Recorder{Log};
    TThreadStarter PreviousStarter;
};

// All known records have Alert 1; only ID and IsVirus differ, and both feed the queries built from
// AlertsQueue.
TAlertItem Known(std::uint32_t ID, std::uint8_t IsVirus) {
    TAlertItem Item{};
    Item.ID = ID;
    Item.IsVirus = IsVirus;
    Item.Alert = 1;
    return Item;
}

} // namespace

// Each worker must carry the database constants and the same SQL that BuildUpdatesSQL and
// BuildVirusSQL make from its options and the queue. Encryption is Require or Request depending on
// DBRequireEncryption.
TEST_F(CheckForAlertsTest, HandsTheWorkerTheTextsConstantsAndFlag) {
    AlertsQueue.Append(Known(17, 0));
    AlertsQueue.Append(Known(5, 1));
    const struct {
        const char* Name;
        TAlertOptions Options;
        bool Manual;
    } Cases[] = {
        {"both queries, manual", OptionBit(aoWinXP) | OptionBit(aoWormsFixes), true},
        {"updates only, scheduled", OptionBit(aoWin98) | OptionBit(aoWin2000Wrk), false},
        {"viruses only", OptionBit(aoWormsFixes), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        AlertOptions = Case.Options;
        CheckForAlerts(Case.Manual);
        ASSERT_NE(AnalyzeThread, nullptr);
        const TAnalyzeAlertsThread& Worker = *AnalyzeThread;
        EXPECT_EQ(Worker.NotifyWnd, &Window);
        EXPECT_EQ(Worker.Catalog, DBCatalog);
        EXPECT_EQ(Worker.UserID, DBUser);
        EXPECT_EQ(Worker.Password, DBPassword);
        EXPECT_EQ(Worker.Server, DBServer);
        EXPECT_EQ(Worker.Encryption,
                  DBRequireEncryption ? TTdsEncryption::Require : TTdsEncryption::Request);
        EXPECT_EQ(Worker.CaFile, DBCaFile);
        EXPECT_EQ(Worker.UpdatesSQL, BuildUpdatesSQL(Case.Options, AlertsQueue));
        EXPECT_EQ(Worker.VirusSQL, BuildVirusSQL(Case.Options, AlertsQueue));
        EXPECT_EQ(Worker.Manual, Case.Manual);
        // Deleting and clearing the worker keeps the next case from being dropped as a check
        // already running.
        delete AnalyzeThread;
        AnalyzeThread = nullptr;
    }
    // One start per case, and no logged error.
    EXPECT_EQ(Starts, 3);
    EXPECT_TRUE(Log.empty());
}

TEST_F(CheckForAlertsTest, NoWindowToTellStartsNothing) {
    AlertOptions = OptionBit(aoWinXP) | OptionBit(aoWormsFixes);
    SetAlertsWindow(nullptr);
    // With no window to tell, not even a start is attempted, so Starts stays 0.
    CheckForAlerts(true);
    EXPECT_EQ(AnalyzeThread, nullptr);
    EXPECT_EQ(Starts, 0);
}

TEST_F(CheckForAlertsTest, NothingToAskStartsNothingAndPostsNothing) {
    AlertsQueue.Append(Known(17, 0));
    AlertOptions = 0;
    // With options 0 both queries are empty, so even a manual check starts nothing and posts no
    // message.
    CheckForAlerts(true);
    CheckForAlerts(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(AnalyzeThread, nullptr);
    EXPECT_EQ(Starts, 0);
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_TRUE(Log.empty());
}

TEST_F(CheckForAlertsTest, ACheckWhileOneRunsIsDropped) {
    AlertOptions = OptionBit(aoWinXP) | OptionBit(aoWormsFixes);
    CheckForAlerts(false);
    TAnalyzeAlertsThread* const Running = AnalyzeThread;
    ASSERT_NE(Running, nullptr);

    // While AnalyzeThread is set, both calls are dropped without a start and without any message.
    CheckForAlerts(true);
    CheckForAlerts(false);
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(AnalyzeThread, Running);
    EXPECT_EQ(Starts, 1);
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_TRUE(Log.empty());
}

TEST_F(CheckForAlertsTest, ARefusedThreadIsLoggedAndTheDiscardedWorkerReportsOnce) {
    ResultQueue.Append(Known(99, 0)); // left by an earlier check
    AlertOptions = OptionBit(aoWormsFixes);
    // The refusal text becomes the end of the logged message.
    Refusal = "Resource temporarily unavailable";

    CheckForAlerts(true);

    EXPECT_EQ(AnalyzeThread, nullptr);
    EXPECT_EQ(Log, (std::vector<TLogEntry>{
                       {2, "Thread creation error: Resource temporarily unavailable"}}));
    QCoreApplication::sendPostedEvents();
    // The discarded worker reports a manual check with no rows, even though ResultQueue holds a
    // row from an earlier check.
    EXPECT_EQ(Window.Messages, (std::vector<TRecordedMessage>{{100, 0}}));

    // The guard is open again.
    Refusal.clear();
    // OnChecked cleared AnalyzeThread when that message was delivered, so this check starts.
    // Starts counts the refused attempt as well, giving 2.
    CheckForAlerts(false);
    EXPECT_NE(AnalyzeThread, nullptr);
    EXPECT_EQ(Starts, 2);
}
