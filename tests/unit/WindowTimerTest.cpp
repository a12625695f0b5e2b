#include "ui/WindowTimer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace zz;

namespace {

// Runs the event loop until Done or a generous deadline; returns Done.
bool RunUntil(const std::function<bool()>& Done) {
    const QDeadlineTimer Deadline(10000);
    while (!Done() && !Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return Done();
}

// Adds Line to Order after Milliseconds, counted from now.
void MarkAfter(int Milliseconds, std::vector<std::string>& Order, const char* Line) {
    QTimer::singleShot(Milliseconds, Qt::PreciseTimer, [&Order, Line] { Order.push_back(Line); });
}

} // namespace

// Timers fire in the order of their due times, also when the loop comes late to both; the tests
// compare a tick with a marker timer due in between, and never measure durations.

TEST(WindowTimer, AHandlerThatDisablesItGetsOneTickPerEnable) {
    int Ticks = 0;
    TWindowTimer* Self = nullptr;
    TWindowTimer Timer(
        [&] {
            Self->Disable();
            ++Ticks;
        },
        20);
    Self = &Timer;
    EXPECT_FALSE(Timer.Enabled()) << "created disabled";
    EXPECT_EQ(Timer.Interval(), 20);

    for (int Round = 1; Round <= 2; ++Round) {
        Timer.Enable();
        EXPECT_TRUE(Timer.Enabled());
        ASSERT_TRUE(RunUntil([&] { return Ticks == Round; }));
        EXPECT_FALSE(Timer.Enabled());
        std::vector<std::string> Order;
        MarkAfter(100, Order, "later");
        ASSERT_TRUE(RunUntil([&] { return !Order.empty(); }));
        EXPECT_EQ(Ticks, Round) << "no tick while disabled";
    }
}

TEST(WindowTimer, EnablingAnEnabledTimerKeepsItsPendingTick) {
    std::vector<std::string> Order;
    TWindowTimer* Self = nullptr;
    TWindowTimer Timer(
        [&] {
            Self->Disable();
            Order.push_back("tick");
        },
        100);
    Self = &Timer;
    Timer.Enable();
    // Enabled again 40 ms in: a restarted wait would end after the marker, 120 ms or more in.
    QTimer::singleShot(40, Qt::PreciseTimer, [&] {
        Timer.Enable();
        MarkAfter(80, Order, "marker");
    });
    ASSERT_TRUE(RunUntil([&] { return Order.size() == 2; }));
    EXPECT_EQ(Order, (std::vector<std::string>{"tick", "marker"}));
}

TEST(WindowTimer, ATickingTimerWaitsAnewOnlyAfterItsHandlerReturned) {
    std::vector<std::string> Order;
    int Ticks = 0;
    int Depth = 0;
    int MaxDepth = 0;
    TWindowTimer* Self = nullptr;
    TWindowTimer Timer(
        [&] {
            MaxDepth = std::max(MaxDepth, ++Depth);
            Order.push_back("tick " + std::to_string(++Ticks));
            if (Ticks == 1) {
                // Busy for three intervals in a nested event loop, as a window may be.
                QEventLoop Nested;
                QTimer::singleShot(90, Qt::PreciseTimer, &Nested, &QEventLoop::quit);
                Nested.exec();
                // Due before the next tick if that waits its full interval from now on.
                MarkAfter(15, Order, "marker");
            }
            if (Ticks == 3)
                Self->Disable();
            --Depth;
        },
        30);
    Self = &Timer;
    Timer.Enable();
    ASSERT_TRUE(RunUntil([&] { return Ticks == 3; }));
    EXPECT_EQ(MaxDepth, 1) << "no tick inside a running handler";
    EXPECT_EQ(Order, (std::vector<std::string>{"tick 1", "marker", "tick 2", "tick 3"}));
    EXPECT_FALSE(Timer.Enabled());
}
