#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace konnexa {

// A local calendar time in ISO 8601 with milliseconds and the offset from UTC:
// "2026-12-24T18:30:05.250+01:00".
std::string FormatIsoDateTime(const std::tm& local, int milliseconds, long offsetSeconds);

// A moment in the user's time zone, in the form above.
std::string LocalIsoDateTime(std::chrono::system_clock::time_point moment);

}  // namespace konnexa
