// Ending with a retrieval worker still running: the process ends with status 0, and nothing
// runs behind the exit path's last save of today's queue. Run also under the sanitizers.
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <csignal>
#include <thread>

using namespace zz;
using namespace zz::e2e;

namespace {

class EndingE2E : public TNotifierTest {
protected:
    void AddAlerts(int Count) {
        for (int i = 1; i <= Count; ++i)
            Feed.AddUpdate("Update " + std::to_string(i), 1 + i % 4, "9");
    }

    TFeedProcess Feed;
};

} // namespace

TEST_F(EndingE2E, StopWhileACheckWaitsOnASlowDatabase) {
    AddAlerts(2);
    Feed.AddVirus("Virus", 4);
    // The updates are answered at once, the viruses never: the worker waits in the second query.
    Feed.Serve({"--delay-ms", "600000", "--fault-on", "virus"});
    TNotifierFolder Folder(SettingsText(false, 10, false));
    Start(Folder, true);
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor([&] { return !Feed.Statements().empty(); }, std::chrono::seconds(30)))
        << "the check never reached the database";
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(Folder.ReadQueue().empty());
    EXPECT_TRUE(NoSanitizerReport(Errors(Folder))) << Errors(Folder);
}

TEST_F(EndingE2E, StartOutsideTheServiceManagerWithAFastDatabase) {
    AddAlerts(3);
    Feed.Serve();
    TNotifierFolder Folder(SettingsText(false, 10, false));
    Start(Folder, false);
    EXPECT_EQ(ExitCode(), 0);
    // Either the check was merged before the loop ended, or it ended with the process.
    const std::size_t Saved = Folder.ReadQueue().size();
    EXPECT_TRUE(Saved == 0 || Saved == 3) << Saved;
    EXPECT_TRUE(NoSanitizerReport(Errors(Folder))) << Errors(Folder);
}

TEST_F(EndingE2E, StopsAroundTheMergeOfTheResults) {
    AddAlerts(40);
    Feed.Serve();
    // The stop lands at several moments around the end of the check: before, during and
    // after the merge of its rows on the main thread.
    for (const int Offset : {0, 1, 2, 5, 10, 20, 50}) {
        SCOPED_TRACE(Offset);
        TNotifierFolder Folder(SettingsText(false, 10, false));
        const std::size_t Before = Feed.Statements().size();
        Start(Folder, true);
        WaitUntilRunning();
        ASSERT_TRUE(WaitFor([&] { return Feed.Statements().size() >= Before + 1; },
                            std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(Offset));
        Notifier->Signal(SIGTERM);
        EXPECT_EQ(ExitCode(), 0);
        const std::size_t Saved = Folder.ReadQueue().size();
        EXPECT_TRUE(Saved == 0 || Saved == 40) << Saved;
        EXPECT_TRUE(NoSanitizerReport(Errors(Folder))) << Errors(Folder);
    }
}
