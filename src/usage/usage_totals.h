#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "usage/usage_periods.h"

namespace konnexa {

struct UsageAmount {
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;

    friend bool operator==(const UsageAmount&, const UsageAmount&) = default;
};

// A program's bytes within one period (an hour, a day, a month, or the whole span asked for).
struct UsageTotal {
    UsageMoment start = 0;
    std::string program;
    UsageAmount amount;

    friend bool operator==(const UsageTotal&, const UsageTotal&) = default;
};

// A program's bytes in today's, this week's and this month's local calendar.
struct ProgramPeriodUsage {
    std::string program;
    UsageAmount today;
    UsageAmount week;
    UsageAmount month;

    friend bool operator==(const ProgramPeriodUsage&, const ProgramPeriodUsage&) = default;
};

// How a program key reads for the user: the path itself, or the German name of what has no
// program.
std::string_view UsageProgramCaption(std::string_view program);

}  // namespace konnexa
