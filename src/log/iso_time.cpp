/*
 * Formats moments as ISO 8601 local time and works out the UTC offset from the local calendar
 * fields alone.
 */
#include "log/iso_time.h"

#include <cstdio>
#include <cstdlib>

#include "platform/local_time.h"

namespace konnexa {

std::string FormatIsoDateTime(const std::tm& local, int milliseconds, long offsetSeconds) {
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is split off so that hours and minutes print unsigned: -16200 s gives '-' and 270
    // minutes, written "-04:30". Seconds below a whole minute are dropped.
    const long offsetMinutes = std::labs(offsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, milliseconds, sign, offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

std::string LocalIsoDateTime(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    // Flooring keeps the milliseconds within 0 to 999, also for moments before the epoch.
    const auto seconds = floor<std::chrono::seconds>(moment);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(moment - seconds).count();
    const std::tm local = LocalTime(system_clock::to_time_t(seconds));
    // The offset is what the local calendar time reads beyond the same moment in UTC; it needs
    // nothing of the platform beyond the local time itself.
    const sys_days date = year{local.tm_year + 1900} /
                          month{static_cast<unsigned>(local.tm_mon + 1)} /
                          day{static_cast<unsigned>(local.tm_mday)};
    const auto localAsUtc =
        date + hours{local.tm_hour} + minutes{local.tm_min} + std::chrono::seconds{local.tm_sec};
    // Example: a local reading of 18:30:05 for the moment 17:30:05 UTC gives 3600, written
    // "+01:00".
    const long offset = static_cast<long>((localAsUtc - seconds).count());
    return FormatIsoDateTime(local, static_cast<int>(milliseconds), offset);
}

}  // namespace konnexa
