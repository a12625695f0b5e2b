/*
 * Checks TQtMessageLoop on top of Qt's event loop. Post turns a message into a posted event for a
 * TQtMessageWindow, so it keeps its place among the window's other posted events and is dropped
 * along with a destroyed window. Send from a worker runs the routine on the thread that processes
 * events and rethrows its failure on the worker. Quit from any thread ends QCoreApplication::exec,
 * even when it is asked for before exec starts. The tests drive the loop with sendPostedEvents,
 * processEvents or exec on the test's own thread.
 */
#include "ui/QtMessageLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zz;

namespace {

// Records its window messages and its plain Qt events (as -1) in the order handled.
class TOrderWindow final : public TQtMessageWindow<QObject> {
public:
    explicit TOrderWindow(std::vector<std::intptr_t>& Log) : Log(Log) {}

    void WindowProc(const TWindowMessage& Message) override { Log.push_back(Message.WParam); }

protected:
    // Takes only QEvent::User, logging -1 and returning true to mark it handled; every other
    // event, the loop's messages among them, goes to the base handler.
    bool WindowEvent(QEvent* Event) override {
        if (Event->type() != QEvent::User)
            return TQtMessageWindow::WindowEvent(Event);
        Log.push_back(-1);
        return true;
    }

private:
    std::vector<std::intptr_t>& Log;
};

// Runs the event loop until Done holds, at most 10 s.
void RunUntil(const std::atomic<bool>& Done) {
    // A 10000 ms deadline, so a Send that is never serviced fails the test instead of hanging it.
    const QDeadlineTimer Deadline(10000);
    // WaitForMoreEvents sleeps up to 10 ms per pass, so Done, which the worker sets, is looked at
    // again at least that often.
    while (!Done && !Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace

TEST(QtMessageLoop, MessagesKeepTheirPlaceAmongTheWindowsEventsAndADestroyedWindowGetsNone) {
    TQtMessageLoop Loop;
    std::vector<std::intptr_t> Kept;
    std::vector<std::intptr_t> Lost;
    TOrderWindow Window(Kept);
    // Allocated on the heap so it can be deleted while message 20 is still pending.
    auto* Gone = new TOrderWindow(Lost);

    Loop.Post(Window, {1, 10, 0});
    QCoreApplication::postEvent(&Window, new QEvent(QEvent::User));
    Loop.Post(*Gone, {1, 20, 0});
    Loop.Post(Window, {1, 30, 0});
    // Qt discards the posted events of a deleted object, so message 20 never reaches Lost.
    delete Gone;
    EXPECT_TRUE(Kept.empty()) << "posted, not sent";
    // Delivers the posted events in posting order: 10, the User event, then 30.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(Kept, (std::vector<std::intptr_t>{10, -1, 30}));
    EXPECT_TRUE(Lost.empty());
}

TEST(QtMessageLoop, SendRunsTheRoutineOnTheMainThreadAndRaisesItsFailureOnTheWorker) {
    TQtMessageLoop Loop;
    const struct {
        const char* Name;
        bool Fails;
        std::string Expected;
    } Cases[] = {{"no failure", false, ""}, {"failure", true, "load failed"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::thread::id RanOn;
        std::string Caught;
        std::atomic<bool> Done = false;
        std::thread Worker([&] {
            try {
                Loop.Send([&] {
                    RanOn = std::this_thread::get_id();
                    if (Case.Fails)
                        throw std::runtime_error("load failed");
                });
            } catch (const std::runtime_error& Error) {
                Caught = Error.what();
            }
            Done = true;
        });
        // The worker's Send needs the main thread to process events; pumping until Done lets the
        // routine run and the worker finish before the join.
        RunUntil(Done);
        Worker.join();
        EXPECT_EQ(RanOn, std::this_thread::get_id());
        EXPECT_EQ(Caught, Case.Expected);
    }
}

TEST(QtMessageLoop, SendOnTheMainThreadRunsAtOnce) {
    TQtMessageLoop Loop;
    bool Ran = false;
    // No event loop runs here, so Ran can only be true if Send ran the routine directly.
    Loop.Send([&] { Ran = true; });
    EXPECT_TRUE(Ran);
}

// A quit from another thread ends the main thread's loop, also one asked for before the loop
// runs: the loop then ends as soon as it starts.
TEST(QtMessageLoop, AQuitFromAnotherThreadEndsTheLoopEvenBeforeItRuns) {
    TQtMessageLoop Loop;
    // Quit is requested and its thread joined before exec starts, yet the exec below must still
    // return.
    std::thread([&Loop] { Loop.Quit(); }).join();
    EXPECT_EQ(QCoreApplication::exec(), 0);

    std::atomic<bool> Running = false;
    // Fires only once exec is processing events, so Running shows that the loop was already
    // running when Stopper's Quit arrived.
    QTimer::singleShot(0, [&Running] { Running = true; });
    std::thread Stopper([&] {
        while (!Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Loop.Quit();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    Stopper.join();
    // Confirms that the second exec ended through a Quit sent after the loop had started.
    EXPECT_TRUE(Running);
}
