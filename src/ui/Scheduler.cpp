#include "ui/Scheduler.h"

#include "alerts/CheckForAlerts.h"
#include "platform/LocalClock.h"
#include "settings/SettingsRecords.h"
#include "ui/NotificationPorts.h"

#include <optional>
#include <utility>

namespace zz {

namespace {

constexpr std::int64_t MinutesPerDay = 24 * 60;
constexpr std::int64_t MinutesPerWeek = 7 * MinutesPerDay;
// 1970-01-01, where wall minutes count from, was a Thursday: ISO day 4.
constexpr std::int64_t EpochDayOfWeek = 4;

// The wall minute of the previous tick since the last ApplySchedule.
std::optional<std::int64_t> PreviousTick;

// A scheduled minute of the wall clock: those whose wall minute leaves Phase modulo Period.
struct TRecurringMinute {
    std::int64_t Period;
    std::int64_t Phase;
};

std::int64_t FloorMod(std::int64_t Value, std::int64_t Divisor) {
    const std::int64_t Rest = Value % Divisor;
    return Rest < 0 ? Rest + Divisor : Rest;
}

// None for an hour or minute out of range, which never matches a clock.
std::optional<TRecurringMinute> DailyMinute(std::uint16_t Hour, std::uint16_t Minute) {
    if (Hour >= 24 || Minute >= 60)
        return std::nullopt;
    return TRecurringMinute{MinutesPerDay, Hour * 60 + Minute};
}

std::optional<TRecurringMinute> WeeklyMinute(std::uint8_t Day, std::uint16_t Hour,
                                             std::uint16_t Minute) {
    const std::optional<TRecurringMinute> InDay = DailyMinute(Hour, Minute);
    if (!InDay || Day < 1 || Day > 7)
        return std::nullopt;
    return TRecurringMinute{
        MinutesPerWeek,
        FloorMod((Day - EpochDayOfWeek) * MinutesPerDay + InDay->Phase, MinutesPerWeek)};
}

// True when a minute of Scheduled lies strictly between the previous tick's minute and Now.
bool SkippedSince(std::optional<TRecurringMinute> Scheduled, std::optional<std::int64_t> Previous,
                  std::int64_t Now) {
    if (!Scheduled || !Previous)
        return false;
    const std::int64_t Next =
        *Previous + 1 + FloorMod(Scheduled->Phase - *Previous - 1, Scheduled->Period);
    return Next < Now;
}

} // namespace

void ApplySchedule() {
    ITimer& SchedulerTimer = *NotificationPorts().SchedulerTimer;
    SchedulerTimer.Disable();
    if (Schedule.Automatic)
        SchedulerTimer.SetInterval(
            static_cast<std::int32_t>(std::int64_t{Schedule.CheckInterval} * 60 * 1000));
    if (Schedule.Daily || Schedule.Weekly)
        SchedulerTimer.SetInterval(ScheduledTickInterval);
    PreviousTick.reset();
    SchedulerTimer.Enable();
}

void SchedulerTimerTimer() {
    const TLocalTime Now = NotificationPorts().Clock->Now();
    const std::int64_t NowMinute = Now.WallMinute();
    const std::optional<std::int64_t> Previous = std::exchange(PreviousTick, NowMinute);

    if (Schedule.Automatic)
        CheckForAlerts(false);
    if (Schedule.Daily) {
        const bool Due = Now.Hour == Schedule.DailyHour && Now.Minute == Schedule.DailyMinute;
        const auto Scheduled = DailyMinute(Schedule.DailyHour, Schedule.DailyMinute);
        if (Due || SkippedSince(Scheduled, Previous, NowMinute))
            CheckForAlerts(false);
    }
    if (Schedule.Weekly) {
        const bool Due = Now.Hour == Schedule.WeeklyHour && Now.Minute == Schedule.WeeklyMinute &&
                         Now.DayOfWeek() == Schedule.ScheduledDay;
        const auto Scheduled =
            WeeklyMinute(Schedule.ScheduledDay, Schedule.WeeklyHour, Schedule.WeeklyMinute);
        if (Due || SkippedSince(Scheduled, Previous, NowMinute))
            CheckForAlerts(false);
    }
}

} // namespace zz
