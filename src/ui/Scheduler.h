// The scheduler: checks started without the user, every few minutes or once a day or a week at
// a set time, from the ticks of SchedulerTimer. Main thread only.
#pragma once

#include <cstdint>

namespace zz {

// Interval of SchedulerTimer for daily and weekly checks: a little short of a minute, so that
// ticks on time fall into every minute.
inline constexpr std::int32_t ScheduledTickInterval = 59880;

// Re-arms SchedulerTimer from Schedule: disabled, given the interval of the mode set (kept when
// none is), enabled again.
void ApplySchedule();

// Tick of SchedulerTimer. Starts a non-manual check at every tick in automatic mode, and at a
// tick inside the daily or weekly minute. A daily or weekly minute that passed with no tick
// inside it since the previous tick (ticks drifting late, the machine asleep) is caught up once
// at the next tick, however often it recurred meanwhile. The first tick after ApplySchedule has
// no previous tick and catches nothing up.
void SchedulerTimerTimer();

} // namespace zz
