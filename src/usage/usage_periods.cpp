/*
 * Converts moments to the starts of local hours, days, weeks and months, and local calendar fields
 * back to moments. Each start is found by resetting fields of the local calendar and letting
 * mktime normalize the rest, so a day of month below one or a month past December carries into the
 * neighbouring month or year.
 */
#include "usage/usage_periods.h"

#include <ctime>

#include "platform/local_time.h"

namespace konnexa {
namespace {

std::tm LocalCalendar(UsageMoment moment) {
    return LocalTime(static_cast<std::time_t>(moment));
}

// The moment of a local calendar time, letting the C library find whether summer time applies.
UsageMoment MomentOf(std::tm local) {
    // Without this, the flag of the moment the fields came from would be kept, and a time on the
    // other side of a summer time change would come out an hour off.
    local.tm_isdst = -1;
    return static_cast<UsageMoment>(std::mktime(&local));
}

std::tm Midnight(std::tm local) {
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    return local;
}

}  // namespace

UsageMoment LocalHourStart(UsageMoment moment) {
    const std::tm local = LocalCalendar(moment);
    // Subtracts the local clock's minutes and seconds without mktime: 10:47:12 local gives moment
    // minus 2832 seconds.
    return moment - local.tm_min * 60 - local.tm_sec;
}

UsageMoment LocalDayStart(UsageMoment moment) {
    return MomentOf(Midnight(LocalCalendar(moment)));
}

UsageMoment LocalWeekStart(UsageMoment moment) {
    std::tm local = Midnight(LocalCalendar(moment));
    // tm_wday counts from Sunday; the week starts on Monday.
    local.tm_mday -= (local.tm_wday + 6) % 7;
    // Sunday (0) steps back six days, Monday (1) none and Wednesday (3) two; mktime carries a day
    // of month below one into the month before.
    return MomentOf(local);
}

UsageMoment LocalMonthStart(UsageMoment moment) {
    std::tm local = Midnight(LocalCalendar(moment));
    local.tm_mday = 1;
    return MomentOf(local);
}

UsageMoment LocalDayStartBefore(UsageMoment moment, int days) {
    std::tm local = Midnight(LocalCalendar(moment));
    local.tm_mday -= days;
    return MomentOf(local);
}

UsageMoment LocalPeriodStart(UsageMoment moment, UsageGrouping grouping) {
    switch (grouping) {
        case UsageGrouping::Hour:
            return LocalHourStart(moment);
        case UsageGrouping::Day:
            return LocalDayStart(moment);
        case UsageGrouping::Month:
            return LocalMonthStart(moment);
    }
    return moment;
}

UsageMoment NextLocalPeriodStart(UsageMoment moment, UsageGrouping grouping) {
    switch (grouping) {
        case UsageGrouping::Hour:
            return LocalHourStart(moment) + 3600;
        case UsageGrouping::Day:
            // The midnight one day later, so a 23- or 25-hour day still ends at the next real
            // midnight.
            return LocalDayStartBefore(moment, -1);
        case UsageGrouping::Month: {
            std::tm local = Midnight(LocalCalendar(moment));
            local.tm_mday = 1;
            // mktime turns December plus one into January of the next year.
            local.tm_mon += 1;
            return MomentOf(local);
        }
    }
    return moment;
}

std::optional<UsageMoment> LocalMoment(int year, int month, int day, int hour, int minute,
                                       int second) {
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    const UsageMoment moment = MomentOf(local);
    // mktime carries a 31st of a shorter month into the next one: such a date does not exist.
    const std::tm back = LocalCalendar(moment);
    // For 31 April the round trip gives 1 May, so the date is refused; a skipped summer time hour
    // keeps its day and month and is accepted.
    if (moment == -1 || back.tm_mday != day || back.tm_mon != month - 1) {
        return std::nullopt;
    }
    return moment;
}

}  // namespace konnexa
