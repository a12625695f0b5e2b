/*
 * Tests TAnalyzeAlertsThread::MergeResults, which appends the global ResultQueue to the global
 * AlertsQueue, and the completion message a worker posts when it is destroyed. The queues are
 * globals that outlive each test, so the fixture resets them before and after. Messages go through
 * Qt's posted-event queue and reach TMessageRecorder only when QCoreApplication::sendPostedEvents
 * runs.
 */
#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/AlertsQueue.h"
#include "alerts/AlertsWindow.h"

#include "AlertRecords.h"
#include "MessageRecorder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>

using namespace zz;

namespace {

bool SameBytes(const TAlertItem& A, const TAlertItem& B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Each test starts with one known record in AlertsQueue and no results.
class MergeResultsTest : public testing::Test {
protected:
    void SetUp() override {
        AlertsQueue.SetLength(0);
        ResultQueue.SetLength(0);
        AlertsQueue.Append(MakeAlertItem("known", 2, 7, 0, 1));
    }
    void TearDown() override {
        AlertsQueue.SetLength(0);
        ResultQueue.SetLength(0);
    }
};

} // namespace

TEST_F(MergeResultsTest, AppendsTheResultsInOrderAfterTheKnownRecords) {
    const TAlertItem Update = MakeAlertItem("update", 3, 4294967295u, 0, 0);
    const TAlertItem Virus = MakeAlertItem("virus", 4, 9, 1, 0);
    ResultQueue.Append(Update);
    ResultQueue.Append(Virus);

    // MergeResults is static and needs no worker.
    TAnalyzeAlertsThread::MergeResults();

    ASSERT_EQ(AlertsQueue.Length(), 3u);
    EXPECT_TRUE(SameBytes(AlertsQueue[0], MakeAlertItem("known", 2, 7, 0, 1)));
    EXPECT_TRUE(SameBytes(AlertsQueue[1], Update));
    EXPECT_TRUE(SameBytes(AlertsQueue[2], Virus));
    EXPECT_EQ(ResultQueue.Length(), 2u) << "the results stay until the next check";
}

TEST_F(MergeResultsTest, CopiesAllTitleBytesButNoReservedBytes) {
    TAlertItem Item = MakeAlertItem("title", 1, 1, 0, 0);
    // Bytes after the title's terminating zero are set too, so the check at 634 shows that all 500
    // title bytes are copied, not just up to the zero.
    std::memset(Item.Title + 100, 'x', 400); // bytes after the terminating zero
    std::memset(Item.Reserved1, 0xAA, sizeof Item.Reserved1);
    std::memset(Item.Reserved2, 0xBB, sizeof Item.Reserved2);
    ResultQueue.Append(Item);

    TAnalyzeAlertsThread::MergeResults();

    ASSERT_EQ(AlertsQueue.Length(), 2u);
    const TAlertItem& Merged = AlertsQueue[1];
    EXPECT_EQ(std::memcmp(Merged.Title, Item.Title, sizeof Item.Title), 0);
    // The source's Reserved bytes are 0xAA and 0xBB, yet the merged record must have them zero.
    EXPECT_EQ(Merged.Reserved1[0] | Merged.Reserved1[1] | Merged.Reserved1[2], 0);
    EXPECT_EQ(Merged.Reserved2[0] | Merged.Reserved2[1], 0);
}

TEST_F(MergeResultsTest, EmptyResultsLeaveTheQueueAlone) {
    TAnalyzeAlertsThread::MergeResults();
    ASSERT_EQ(AlertsQueue.Length(), 1u);
    EXPECT_TRUE(SameBytes(AlertsQueue[0], MakeAlertItem("known", 2, 7, 0, 1)));
}

TEST(AnalyzeAlertsThread, AWorkerNeverStartedPostsOneMessageReportingNoRows) {
    // Rows of an earlier check are no finding of this worker.
    ResultQueue.Append(MakeAlertItem("earlier", 1, 1, 0, 0));
    for (const bool Manual : {true, false}) {
        SCOPED_TRACE(Manual);
        TMessageRecorder Window;
        SetAlertsWindow(&Window);
        {
            TAnalyzeAlertsThread Worker;
            Worker.NotifyWnd = &Window;
            Worker.Manual = Manual;
        }
        EXPECT_TRUE(Window.Messages.empty()) << "posted, not sent";
        QCoreApplication::sendPostedEvents();
        // The first value is 100 for a manual check and 0 for a scheduled one. The second value
        // reports no rows, even though ResultQueue holds an earlier row.
        EXPECT_EQ(Window.Messages, (std::vector<TRecordedMessage>{{Manual ? 100 : 0, 0}}));
        // The window is unregistered before the next iteration's recorder replaces it.
        SetAlertsWindow(nullptr);
    }
    ResultQueue.SetLength(0);
}

// At exit the window is unregistered before it is destroyed; a worker ending afterwards must
// not post to it.
TEST(AnalyzeAlertsThread, AWorkerEndingAfterItsWindowWasUnregisteredPostsNothing) {
    TMessageRecorder Window;
    SetAlertsWindow(&Window);
    auto* Worker = new TAnalyzeAlertsThread;
    Worker->NotifyWnd = &Window;
    // NotifyWnd still points at Window, so the registration, not NotifyWnd, decides whether the
    // message is posted.
    SetAlertsWindow(nullptr);
    delete Worker;
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Window.Messages.empty());
}
