/*
 * Checks the scheduler's timer handling. ApplySchedule sets the fake SchedulerTimer's interval
 * from the active mode. Each call of SchedulerTimerTimer reads the fake clock's wall time to
 * decide whether a check starts. Automatic mode checks at every tick. Daily and Weekly modes check
 * at a tick inside the scheduled minute, or once at the next tick when the minute passed between
 * two ticks. Checks are counted from the WM_ALERTSCHECKED messages posted to the recording window,
 * so TickAt returns how many checks one tick started.
 */
#include "ui/Scheduler.h"
#include "alerts/AlertsQueue.h"
#include "alerts/CheckForAlerts.h"
#include "platform/ThreadStart.h"
#include "settings/SettingsRecords.h"
#include "ui/NotificationPorts.h"

#include "EventRecorder.h"
#include "MessageRecorder.h"
#include "NotificationFakes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace zz;
using namespace std::chrono;

namespace {

// Monday 7 December 2026 to Sunday 13 December 2026, and the two Mondays after.
constexpr year_month_day Monday7 = 2026y / December / 7;
constexpr year_month_day Tuesday8 = 2026y / December / 8;
constexpr year_month_day Thursday10 = 2026y / December / 10;
constexpr year_month_day Sunday13 = 2026y / December / 13;
constexpr year_month_day Monday14 = 2026y / December / 14;
constexpr year_month_day Monday21 = 2026y / December / 21;

// A fake clock and SchedulerTimer, and checks that are seen but never reach a database: with
// a query to ask, every CheckForAlerts past its guard creates a worker; the thread starter
// refuses it, so CheckForAlerts logs the refusal (recorded here), the discarded worker posts
// WM_ALERTSCHECKED with its Manual flag to the window, and AnalyzeThread is clear again for
// the next call, even within the same tick.
class SchedulerTest : public testing::Test {
protected:
    void SetUp() override {
        // Routes the scheduler's timer and clock to the fakes below.
        SetNotificationPorts({.SchedulerTimer = &SchedulerTimer, .Clock = &Clock});
        SetAlertsWindow(&Window);
        AlertsQueue.SetLength(0);
        // With worms fixes selected, the virus query is not "@NULL", so a check past its guard
        // always has a query to ask.
        AlertOptions = OptionBit(aoWormsFixes);
        // Cleared, so the first check is not held back by a leftover worker.
        AnalyzeThread = nullptr;
        Schedule = {};
        // Keeps the previous starter to put back in TearDown; the test's starter refuses every
        // worker.
        PreviousStarter =
            SetThreadStarter([](TThreadBody) { return std::string("refused by the test"); });
    }

    void TearDown() override {
        SetThreadStarter(std::move(PreviousStarter));
        // Delivers anything still posted before the window is unregistered.
        QCoreApplication::sendPostedEvents();
        SetAlertsWindow(nullptr);
        SetNotificationPorts({});
        AlertOptions = 0;
        Schedule = {};
    }

    // Non-manual checks started since the previous call.
    int Checks() {
        // Delivers the window's posted messages now, so this tick's checks are counted at once.
        QCoreApplication::sendPostedEvents(&Window);
        int Count = 0;
        for (const TRecordedMessage& Message : Window.Messages) {
            // Each message carries its check's Manual flag in WParam.
            EXPECT_EQ(Message.WParam, 0) << "the scheduler's checks are not manual";
            ++Count;
        }
        // Cleared, so the next call counts only new checks.
        Window.Messages.clear();
        return Count;
    }

    int TickAt(sys_time<milliseconds> Wall) {
        Clock.Wall = Wall;
        SchedulerTimerTimer();
        return Checks();
    }

    TFakeTimer SchedulerTimer;
    TFakeClock Clock;
    TMessageRecorder Window;

private:
    // Holds the entries recorded for the refusals that CheckForAlerts logs; the tests do not read
    // them.
    std::vector<TLogEntry> Log;
    TEventRecorder Recorder{Log};
    TThreadStarter PreviousStarter;
};

// Starts from an empty schedule so no other mode stays switched on.
void SetDaily(int Hour, int Minute) {
    Schedule = {};
    Schedule.Daily = true;
    Schedule.DailyHour = static_cast<std::uint16_t>(Hour);
    Schedule.DailyMinute = static_cast<std::uint16_t>(Minute);
}

void SetWeekly(int Day, int Hour, int Minute) {
    Schedule = {};
    Schedule.Weekly = true;
    Schedule.ScheduledDay = static_cast<std::uint8_t>(Day);
    Schedule.WeeklyHour = static_cast<std::uint16_t>(Hour);
    Schedule.WeeklyMinute = static_cast<std::uint16_t>(Minute);
}

} // namespace

TEST_F(SchedulerTest, ApplyScheduleRearmsTheTimerWithTheModesInterval) {
    const struct {
        const char* Name;
        bool Automatic, Daily, Weekly;
        std::int32_t Before;
        std::vector<std::string> Calls;
        std::int32_t After;
    } Cases[] = {
        {"automatic", true, false, false, 59880, {"disable", "interval 300000", "enable"}, 300000},
        {"daily", false, true, false, 300000, {"disable", "interval 59880", "enable"}, 59880},
        {"weekly", false, false, true, 1000, {"disable", "interval 59880", "enable"}, 59880},
        {"none", false, false, false, 59880, {"disable", "enable"}, 59880},
        {"automatic and daily",
         true,
         true,
         false,
         1000,
         {"disable", "interval 300000", "interval 59880", "enable"},
         59880},
    };
    // Automatic with DefaultCheckInterval sets 300000, Daily and Weekly set 59880, and no mode
    // keeps the interval as it was. Automatic with Daily sets both, the later one winning. Every
    // case disables the timer first and enables it last.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Schedule = {};
        Schedule.Automatic = Case.Automatic;
        Schedule.Daily = Case.Daily;
        Schedule.Weekly = Case.Weekly;
        Schedule.CheckInterval = DefaultCheckInterval;
        // A fresh fake, so Calls records only this ApplySchedule.
        SchedulerTimer = TFakeTimer();
        SchedulerTimer.On = true;
        SchedulerTimer.Milliseconds = Case.Before;

        ApplySchedule();

        EXPECT_EQ(SchedulerTimer.Calls, Case.Calls);
        EXPECT_TRUE(SchedulerTimer.Enabled()) << "enabled even with no mode";
        EXPECT_EQ(SchedulerTimer.Interval(), Case.After);
    }
}

TEST_F(SchedulerTest, AutomaticChecksAtEveryTickAndNoModeNever) {
    Schedule.Automatic = true;
    // Ticks at 08:00, 08:05 and 08:10 each start exactly one check.
    Schedule.CheckInterval = 5;
    ApplySchedule();
    for (int Minute = 0; Minute < 15; Minute += 5)
        EXPECT_EQ(TickAt(WallTime(Monday7, 8, Minute)), 1);

    Schedule = {};
    ApplySchedule();
    // With no mode set, no tick checks.
    for (int Second = 1; Second <= 3; ++Second)
        EXPECT_EQ(TickAt(WallTime(Monday7, 8, 30, Second)), 0);
}

TEST_F(SchedulerTest, DailyChecksAtATickInsideItsMinute) {
    const struct {
        int Hour, Minute;
        int ClockHour, ClockMinute;
        int Checks;
    } Cases[] = {
        {8, 30, 8, 30, 1}, {8, 30, 8, 31, 0}, {8, 30, 8, 29, 0},
        {8, 30, 9, 30, 0}, {0, 0, 0, 0, 1},   {23, 59, 23, 59, 1},
        {24, 0, 0, 0, 0},  {0, 60, 1, 0, 0},  {24, 30, 0, 30, 0},
    };
    // Only a tick in the scheduled hour and minute checks; 24:00, 0:60 and 24:30 never wrap around
    // to 0:00, 1:00 or 0:30.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "daily " << Case.Hour << ":" << Case.Minute << " at "
                                        << Case.ClockHour << ":" << Case.ClockMinute);
        SetDaily(Case.Hour, Case.Minute);
        ApplySchedule();
        // 59.999 s into the clock's minute, its last millisecond, still counts as inside that
        // minute.
        EXPECT_EQ(TickAt(WallTime(Monday7, Case.ClockHour, Case.ClockMinute, 59, 999)),
                  Case.Checks);
    }
}

// Day numbers follow ISO, with 1 for Monday and 7 for Sunday.
TEST_F(SchedulerTest, WeeklyChecksOnItsIsoDayOnly) {
    const struct {
        int Day, Hour, Minute;
        year_month_day Date;
        int Checks;
    } Cases[] = {
        {7, 8, 30, Sunday13, 1},   {7, 8, 30, Monday7, 0},    {7, 8, 30, Monday14, 0},
        {1, 8, 30, Monday7, 1},    {1, 8, 30, Monday14, 1},   {1, 8, 31, Monday7, 0},
        {2, 8, 30, Tuesday8, 1},   {4, 8, 30, Thursday10, 1}, {4, 24, 30, Thursday10, 0},
        {4, 8, 60, Thursday10, 0},
    };
    // Day 7 checks on Sunday the 13th but on neither Monday, day 1 checks on both Mondays, and
    // hour 24 or minute 60 never matches.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "weekly day " << Case.Day << " " << Case.Hour << ":" << Case.Minute
                     << " on the " << unsigned(Case.Date.day()) << "th");
        SetWeekly(Case.Day, Case.Hour, Case.Minute);
        ApplySchedule();
        // The clock reads 08:30:15 on the case's date.
        EXPECT_EQ(TickAt(WallTime(Case.Date, 8, 30, 15)), Case.Checks);
    }
}

TEST_F(SchedulerTest, WeeklyDayZeroOrAboveSevenNeverChecks) {
    for (int Day : {0, 8, 255}) {
        SCOPED_TRACE(Day);
        SetWeekly(Day, 8, 30);
        ApplySchedule();
        int Checks = 0;
        // Two weeks of 08:30 ticks, one per day, so each weekday is tried twice.
        for (int Date = 0; Date < 14; ++Date)
            Checks += TickAt(WallTime(sys_days(Monday7) + days(Date), 8, 30, 10));
        EXPECT_EQ(Checks, 0);
    }
}

TEST_F(SchedulerTest, TicksOnTimeCheckOnceADayAndOnceAWeek) {
    const struct {
        const char* Name;
        bool Weekly;
        int Days;
    } Cases[] = {{"daily 08:30 for a day", false, 1}, {"weekly Sunday 08:30 for a week", true, 7}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Weekly)
            SetWeekly(7, 8, 30);
        else
            SetDaily(8, 30);
        // Starts 30 s into Monday's first minute; ticking every ScheduledTickInterval then moves
        // the tick times across minute boundaries.
        Clock.Wall = WallTime(Monday7, 0, 0, 30);
        ApplySchedule();
        const auto End = Clock.Wall + days(Case.Days);
        int Checks = 0;
        // Stops before End, so the daily case covers one 08:30 and the weekly case one Sunday
        // 08:30; exactly one check means none was missed and none doubled.
        while (Clock.Wall + milliseconds(ScheduledTickInterval) < End)
            Checks += TickAt(Clock.Wall + milliseconds(ScheduledTickInterval));
        EXPECT_EQ(Checks, 1);
    }
}

TEST_F(SchedulerTest, AScheduledMinuteWithoutATickIsCaughtUpOnceAtTheNextTick) {
    using TWall = sys_time<milliseconds>;
    const struct {
        const char* Name;
        bool Weekly;
        std::vector<TWall> Ticks;
        std::vector<int> Checks;
    } Cases[] = {
        {"late ticks jump over 08:30",
         false,
         {WallTime(Monday7, 8, 28, 50), WallTime(Monday7, 8, 29, 55), WallTime(Monday7, 8, 31, 1),
          WallTime(Monday7, 8, 32, 6)},
         {0, 0, 1, 0}},
        {"a tick inside 08:30",
         false,
         {WallTime(Monday7, 8, 29, 30), WallTime(Monday7, 8, 30, 29), WallTime(Monday7, 8, 31, 28)},
         {0, 1, 0}},
        {"two ticks inside 08:30 both check",
         false,
         {WallTime(Monday7, 8, 29, 0, 170), WallTime(Monday7, 8, 30, 0, 50),
          WallTime(Monday7, 8, 30, 59, 930), WallTime(Monday7, 8, 31, 59, 810)},
         {0, 1, 1, 0}},
        {"asleep over 08:30",
         false,
         {WallTime(Monday7, 8, 0), WallTime(Monday7, 11, 45), WallTime(Monday7, 11, 46)},
         {0, 1, 0}},
        {"asleep over three 08:30s",
         false,
         {WallTime(Monday7, 8, 0), WallTime(Thursday10, 7, 0), WallTime(Thursday10, 7, 1)},
         {0, 1, 0}},
        {"asleep for days, waking inside 08:30",
         false,
         {WallTime(Monday7, 8, 0), WallTime(Thursday10, 8, 30, 10),
          WallTime(Thursday10, 8, 31, 10)},
         {0, 1, 0}},
        {"clock set back over 08:30",
         false,
         {WallTime(Monday7, 8, 31), WallTime(Monday7, 8, 29), WallTime(Monday7, 8, 30, 5)},
         {0, 0, 1}},
        {"weekly: asleep over Sunday 08:30",
         true,
         {WallTime(Sunday13, 8, 0), WallTime(Monday14, 9, 0)},
         {0, 1}},
        {"weekly: asleep from Monday to Thursday",
         true,
         {WallTime(Monday7, 8, 0), WallTime(Thursday10, 9, 0)},
         {0, 0}},
        {"weekly: asleep over two Sundays",
         true,
         {WallTime(Monday7, 8, 0), WallTime(Monday21, 7, 0)},
         {0, 1}},
    };
    // Ticks jumping from 08:29:55 to 08:31:01 pass over 08:30, so the third tick checks once. Two
    // ticks inside 08:30 both check. Sleeping over several 08:30s checks only once, and waking
    // inside 08:30 after days also checks once. A clock set back from 08:31 to 08:29 checks
    // nothing until 08:30. Weekly catches up only when a Sunday 08:30 lies between the two ticks.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Weekly)
            SetWeekly(7, 8, 30);
        else
            SetDaily(8, 30);
        // Called for every case, so no tick from an earlier case counts as the previous tick.
        ApplySchedule();
        std::vector<int> Checks;
        for (const TWall& Tick : Case.Ticks)
            Checks.push_back(TickAt(Tick));
        EXPECT_EQ(Checks, Case.Checks);
    }
}

TEST_F(SchedulerTest, NothingIsCaughtUpAcrossApplyScheduleOrForATimeThatNeverMatches) {
    SetDaily(8, 30);
    ApplySchedule();
    EXPECT_EQ(TickAt(WallTime(Monday7, 8, 29)), 0);
    // Resets the previous tick, so the 08:31 tick below has nothing to catch up from even though
    // 08:30 passed.
    ApplySchedule();
    EXPECT_EQ(TickAt(WallTime(Monday7, 8, 31)), 0) << "the first tick has no previous tick";

    const struct {
        const char* Name;
        bool Weekly;
        int Day, Hour, Minute;
    } Never[] = {
        {"daily 24:00", false, 0, 24, 0}, {"daily 07:60", false, 0, 7, 60},
        {"weekly day 0", true, 0, 8, 30}, {"weekly day 8", true, 8, 8, 30},
        {"weekly 24:00", true, 1, 24, 0},
    };
    for (const auto& Case : Never) {
        SCOPED_TRACE(Case.Name);
        if (Case.Weekly)
            SetWeekly(Case.Day, Case.Hour, Case.Minute);
        else
            SetDaily(Case.Hour, Case.Minute);
        ApplySchedule();
        // Neither a later tick on the same day nor one two weeks later catches up a time that
        // never matches.
        EXPECT_EQ(TickAt(WallTime(Monday7, 23, 59)), 0);
        EXPECT_EQ(TickAt(WallTime(Monday21, 9, 0)), 0) << "two weeks asleep";
    }
}
