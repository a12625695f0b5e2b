/*
 * Checks that LocalTimeAt, LocalToday and TLocalClock read the local wall clock of whatever zone
 * TZ names when they are called. Each test sets TZ through the scoped TTimeZone guard, which calls
 * tzset on entry and on exit, so a zone cannot leak into the next test. The table test compares
 * the date, hour, minute, weekday and WallMinute for fixed UTC instants. The other tests show that
 * a TZ changed in the middle of a test is honoured, that WallMinute counts from the epoch, and
 * that LocalToday agrees with a reading taken around it.
 */
#include "platform/LocalClock.h"
#include "platform/LocalDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace zz;
using namespace std::chrono;

namespace {

// Sets TZ for the life of the object and puts the previous value back.
class TTimeZone {
public:
    explicit TTimeZone(const char* Zone) {
        // A later setenv may overwrite the string getenv returns, so the old value is copied into
        // Previous before TZ is replaced.
        if (const char* Old = std::getenv("TZ"))
            Previous = Old;
        setenv("TZ", Zone, 1);
        // tzset makes the C library take up the new TZ for the readings that follow.
        tzset();
    }
    ~TTimeZone() {
        // A TZ that was unset before the guard is left unset, not given some value.
        if (Previous)
            setenv("TZ", Previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TTimeZone(const TTimeZone&) = delete;
    TTimeZone& operator=(const TTimeZone&) = delete;

private:
    std::optional<std::string> Previous;
};

std::time_t UtcTime(year_month_day Date, int Hour, int Minute) {
    // Builds the instant as a UTC calendar time. For example, 2026-12-13 plus 23 h 59 min is the
    // last minute of that UTC day.
    return system_clock::to_time_t(sys_days(Date) + hours(Hour) + minutes(Minute));
}

} // namespace

TEST(LocalClock, ReadsTheWallClockOfTheProcessTimeZone) {
    // CET is UTC+1 in winter, so 23:59 UTC on Sunday the 13th is 00:59 on Monday the 14th. CEST is
    // UTC+2, so noon on 1 July is 14:00, a Wednesday. EST is UTC-5, so 03:30 on the 14th is 22:30
    // on Sunday the 13th. DayOfWeek runs from Monday 1 to Sunday 7.
    const struct {
        const char* Zone;
        std::time_t Time;
        year_month_day Date;
        unsigned Hour, Minute, DayOfWeek;
    } Cases[] = {
        {"UTC0", UtcTime(2026y / 12 / 13, 23, 59), 2026y / 12 / 13, 23, 59, 7},
        {"CET-1CEST,M3.5.0,M10.5.0/3", UtcTime(2026y / 12 / 13, 23, 59), 2026y / 12 / 14, 0, 59, 1},
        {"CET-1CEST,M3.5.0,M10.5.0/3", UtcTime(2026y / 7 / 1, 12, 0), 2026y / 7 / 1, 14, 0, 3},
        {"EST5EDT,M3.2.0,M11.1.0", UtcTime(2026y / 12 / 14, 3, 30), 2026y / 12 / 13, 22, 30, 7},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Zone);
        const TTimeZone Zone(Case.Zone);
        const TLocalTime Local = LocalTimeAt(Case.Time);
        EXPECT_EQ(Local.Date, Case.Date);
        EXPECT_EQ(Local.Hour, Case.Hour);
        EXPECT_EQ(Local.Minute, Case.Minute);
        EXPECT_EQ(Local.DayOfWeek(), Case.DayOfWeek);
        // WallMinute is the local date's days since 1970-01-01 times 1440, plus hour*60+minute. In
        // the first CET case it is 60 more than the UTC minute count.
        EXPECT_EQ(Local.WallMinute(),
                  duration_cast<minutes>(sys_days(Case.Date).time_since_epoch()).count() +
                      Case.Hour * 60 + Case.Minute);
    }
}

// A time zone changed while the notifier runs is taken up at the next reading: the C library
// itself reads it once only.
TEST(LocalClock, ATimeZoneChangedMeanwhileIsTakenUpAtTheNextReading) {
    const TTimeZone Zone("UTC0");
    const std::time_t Time = UtcTime(2026y / 12 / 13, 12, 0);
    EXPECT_EQ(LocalTimeAt(Time).Hour, 12u);
    // TZ is changed without calling tzset, so LocalTimeAt must re-read the zone itself. JST-9 is
    // UTC+9, so 12:00 UTC reads as 21.
    setenv("TZ", "JST-9", 1);
    EXPECT_EQ(LocalTimeAt(Time).Hour, 21u);
}

TEST(LocalClock, WallMinutesCountFromTheEpochOfTheSameClock) {
    const TTimeZone Zone("UTC0");
    const std::time_t Time = UtcTime(2026y / 12 / 12, 19, 10);
    // Under UTC the wall minute equals the Unix seconds divided by 60.
    EXPECT_EQ(LocalTimeAt(Time).WallMinute(), Time / 60);
    EXPECT_EQ(LocalTimeAt(0).WallMinute(), 0);
    EXPECT_EQ(LocalTimeAt(0).DayOfWeek(), 4u) << "1970-01-01 was a Thursday";
}

TEST(LocalClock, TodayIsTheClocksDate) {
    const TTimeZone Zone("UTC0");
    const std::time_t Before = std::time(nullptr);
    const year_month_day Today = LocalToday();
    const std::time_t After = std::time(nullptr);
    // Midnight may pass between the two readings, so either date is accepted.
    EXPECT_TRUE(Today == LocalTimeAt(Before).Date || Today == LocalTimeAt(After).Date);
    EXPECT_EQ(TLocalClock().Now().Date, LocalToday());
}
