#pragma once

#include <cstdint>
#include <optional>

namespace konnexa {

// Moments are seconds since 1970-01-01 00:00 UTC. The store keys its rows by such moments;
// hours, days, weeks and months are those of the user's local calendar, worked out from the
// time zone in force when they are asked for. So a day on which the clock is put forward has
// 23 hours and one on which it is put back 25, each counted once, and a change of time zone
// moves the borders of the days but never a byte from one moment to another.
using UsageMoment = std::int64_t;

enum class UsageGrouping { Hour, Day, Month };

// The start of the local clock hour that holds moment. Where the zone's offset is not a whole
// number of hours, this is the start of the hour the local clock shows, not of the UTC hour.
UsageMoment LocalHourStart(UsageMoment moment);
// The local midnight that starts the day, the week (Monday) and the month that hold moment.
UsageMoment LocalDayStart(UsageMoment moment);
UsageMoment LocalWeekStart(UsageMoment moment);
UsageMoment LocalMonthStart(UsageMoment moment);

// The start of the hour, day or month that holds moment, and the start of the next one.
UsageMoment LocalPeriodStart(UsageMoment moment, UsageGrouping grouping);
UsageMoment NextLocalPeriodStart(UsageMoment moment, UsageGrouping grouping);

// The local midnight `days` days before (or after, when negative) the day that holds moment.
UsageMoment LocalDayStartBefore(UsageMoment moment, int days);

// The moment of a local calendar time; none when the fields do not name a real time (month 13,
// 31 April). A time that the clock skips when it is put forward is taken as the moment after
// the skip.
std::optional<UsageMoment> LocalMoment(int year, int month, int day, int hour, int minute,
                                       int second);

}  // namespace konnexa
