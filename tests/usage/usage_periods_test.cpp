/*
 * Checks the calendar arithmetic behind usage periods: the start of the hour, day, week or month
 * that holds a moment, the start of the period after it, and the moment of a local calendar time.
 * Expected values are written in UTC through the Utc helper, so each case shows the zone's offset
 * at both ends of a period. Most tests skip when no zone database is present and hold a TimeZone
 * object while they run, because the period functions take no zone argument.
 */
#include "usage/usage_periods.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/local_time.h"
#include "time_zone.h"

namespace konnexa {
namespace {

using testing::TimeZone;

// Turns a civil UTC date and time into seconds since the epoch through chrono's sys_days, so the
// expectations need no hand-computed numbers.
UsageMoment Utc(int year, unsigned month, unsigned day, int hour, int minute = 0) {
    using namespace std::chrono;
    const sys_days date =
        std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
    return duration_cast<seconds>((date + hours{hour} + minutes{minute}).time_since_epoch())
        .count();
}

// One row of the table below: a moment, the grouping asked for, and the expected start of its
// period and of the period after it.
struct PeriodCase {
    const char* what;
    UsageMoment moment;
    UsageGrouping grouping;
    UsageMoment start;
    UsageMoment next;
};

TEST(UsagePeriods, FollowTheLocalCalendarAcrossSummerTime) {
    SKIP_WITHOUT_ZONE_DATABASE();
    const TimeZone zone("Europe/Berlin");
    // Berlin is one hour ahead of UTC in winter and two hours ahead in summer. The day of 29 March
    // runs from 23:00 UTC on the 28th to 22:00 UTC on the 29th, which is 23 hours. March starts at
    // 23:00 UTC on 28 February and ends at 22:00 UTC on 31 March.
    const PeriodCase cases[] = {
        {"the day the clock goes forward has 23 hours", Utc(2026, 3, 29, 10), UsageGrouping::Day,
         Utc(2026, 3, 28, 23), Utc(2026, 3, 29, 22)},
        {"the day the clock goes back has 25 hours", Utc(2026, 10, 25, 12), UsageGrouping::Day,
         Utc(2026, 10, 24, 22), Utc(2026, 10, 25, 23)},
        {"a winter day", Utc(2026, 12, 16, 23, 30), UsageGrouping::Day, Utc(2026, 12, 16, 23),
         Utc(2026, 12, 17, 23)},
        {"a month", Utc(2026, 12, 16, 12), UsageGrouping::Month, Utc(2026, 11, 30, 23),
         Utc(2026, 12, 31, 23)},
        {"a month that starts in winter and ends in summer", Utc(2026, 3, 10, 12),
         UsageGrouping::Month, Utc(2026, 2, 28, 23), Utc(2026, 3, 31, 22)},
        {"an hour", Utc(2026, 12, 16, 10, 59), UsageGrouping::Hour, Utc(2026, 12, 16, 10),
         Utc(2026, 12, 16, 11)},
    };
    for (const PeriodCase& c : cases) {
        // Names the failing case, since every case shares the two checks below.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalPeriodStart(c.moment, c.grouping), c.start);
        EXPECT_EQ(NextLocalPeriodStart(c.moment, c.grouping), c.next);
    }
}

TEST(UsagePeriods, WeeksStartOnMondayEvenAcrossAYear) {
    SKIP_WITHOUT_ZONE_DATABASE();
    const TimeZone zone("Europe/Berlin");
    // Wednesday 16 December 2026: Monday the 14th.
    EXPECT_EQ(LocalWeekStart(Utc(2026, 12, 16, 12)), Utc(2026, 12, 13, 23));
    // A Monday itself.
    EXPECT_EQ(LocalWeekStart(Utc(2026, 12, 14, 8)), Utc(2026, 12, 13, 23));
    // Sunday 3 January 2027 belongs to the week of Monday 28 December.
    EXPECT_EQ(LocalWeekStart(Utc(2027, 1, 3, 20)), Utc(2026, 12, 27, 23));
}

TEST(UsagePeriods, HoursOfAHalfHourZoneStartWhereItsClockShowsAFullHour) {
    SKIP_WITHOUT_ZONE_DATABASE();
    const TimeZone zone("Asia/Kolkata");
    // 10:10 UTC is 15:40 there; its hour started at 15:00, 09:30 UTC.
    EXPECT_EQ(LocalHourStart(Utc(2026, 12, 16, 10, 10)), Utc(2026, 12, 16, 9, 30));
    // The day there began at local midnight, which is 18:30 UTC on the day before, five and a half
    // hours back.
    EXPECT_EQ(LocalDayStart(Utc(2026, 12, 16, 10, 10)), Utc(2026, 12, 15, 18, 30));
}

TEST(UsagePeriods, LocalMomentsOfCalendarTimes) {
    SKIP_WITHOUT_ZONE_DATABASE();
    const TimeZone zone("Europe/Berlin");
    // At the winter offset of one hour, 18:30 local is 17:30 UTC. At the summer offset of two
    // hours, midnight of 1 July is 22:00 UTC the day before. The skipped 02:30 on 29 March is read
    // with the winter offset, giving 01:30 UTC, which the clock then shows as 03:30.
    EXPECT_EQ(LocalMoment(2026, 12, 24, 18, 30, 0), Utc(2026, 12, 24, 17, 30));
    EXPECT_EQ(LocalMoment(2026, 7, 1, 0, 0, 0), Utc(2026, 6, 30, 22));
    // 02:30 is skipped when the clock goes forward: the moment after the skip.
    EXPECT_EQ(LocalMoment(2026, 3, 29, 2, 30, 0), Utc(2026, 3, 29, 1, 30));
}

TEST(UsagePeriods, DatesThatDoNotExistHaveNoMoment) {
    // Each row is year, month, day, hour, minute and second. Each row breaks one calendar rule (29
    // February in a common year, 31 April, month 13 or 0, day 0, hour 24, minute 60) or lies
    // before 1970.
    const int dates[][6] = {
        {2026, 2, 29, 0, 0, 0}, {2026, 4, 31, 0, 0, 0},  {2026, 13, 1, 0, 0, 0},
        {2026, 0, 1, 0, 0, 0},  {2026, 1, 0, 0, 0, 0},   {2026, 1, 1, 24, 0, 0},
        {2026, 1, 1, 0, 60, 0}, {1969, 12, 31, 0, 0, 0},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(std::to_string(d[0]) + "-" + std::to_string(d[1]) + "-" +
                     std::to_string(d[2]));
        // LocalMoment's result converts to false when the date is rejected.
        EXPECT_FALSE(LocalMoment(d[0], d[1], d[2], d[3], d[4], d[5]));
    }
    // 2028 is a leap year, so its 29 February must be accepted; this shows the check does not
    // simply reject every 29 February.
    EXPECT_TRUE(LocalMoment(2028, 2, 29, 0, 0, 0));
}

// In whatever zone the machine has, only the shape of a period can be checked: it holds the
// moment, and its start lands on a full hour, at midnight for days and months, and on the 1st for
// months.
TEST(UsagePeriods, PeriodsInTheMachinesOwnZoneStartAtMidnightAndHoldTheMoment) {
    const UsageMoment now = Utc(2026, 12, 16, 13, 45);
    for (const UsageGrouping grouping :
         {UsageGrouping::Hour, UsageGrouping::Day, UsageGrouping::Month}) {
        const UsageMoment start = LocalPeriodStart(now, grouping);
        EXPECT_LE(start, now);
        EXPECT_GT(NextLocalPeriodStart(now, grouping), now);
        // Reads the start back in the machine's zone, so the fields show what the local clock
        // reads.
        const std::tm local = LocalTime(static_cast<std::time_t>(start));
        EXPECT_EQ(local.tm_min, 0);
        if (grouping != UsageGrouping::Hour) {
            EXPECT_EQ(local.tm_hour, 0);
        }
        if (grouping == UsageGrouping::Month) {
            EXPECT_EQ(local.tm_mday, 1);
        }
    }
}

}  // namespace
}  // namespace konnexa
