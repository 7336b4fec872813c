#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cli/endpoint_filter.h"
#include "usage/usage_periods.h"
#include "usage/usage_store.h"

namespace konnexa {

enum class LogFormat { Text, Csv, Json };

// A time of --since or --until: a local calendar time, or a number of local days (from today's
// midnight) or hours (from the start of this hour) back from when the command runs.
struct UsageTimeArgument {
    enum class Kind { Moment, DaysBack, HoursBack };
    Kind kind = Kind::Moment;
    std::int64_t value = 0;

    friend bool operator==(const UsageTimeArgument&, const UsageTimeArgument&) = default;
};

// The moment an argument names when the command runs at now.
UsageMoment ResolveUsageTime(const UsageTimeArgument& argument, UsageMoment now);

// The address --metrics-listen names: a numeric IPv4 address or an IPv6 address in brackets,
// and a port.
struct MetricsListenAddress {
    std::string host;  // without brackets
    std::uint16_t port = 0;
    // Whether only this machine can reach it (127.0.0.0/8, ::1).
    bool loopback = false;

    friend bool operator==(const MetricsListenAddress&, const MetricsListenAddress&) = default;
};

// What konnexa-log was asked to do.
struct LogCommandOptions {
    double intervalSeconds = 1.0;
    long count = 1;  // refreshes; 0 = until interrupted (the default with events or an interval)
    bool numeric = false;
    bool established = false;
    bool noUdp = false;
    bool noIpv6 = false;
    double resolveWaitSeconds = 2.0;
    std::string outputFile;  // empty: standard output
    bool replace = false;
    bool stats = false;
    LogFormat format = LogFormat::Text;
    bool events = false;     // one record per change instead of whole blocks
    bool noPresent = false;  // with events: nothing for the endpoints of the first refresh
    bool byProcess = false;  // one record per process instead of one per endpoint
    EndpointFilter filter;
    // The kept usage per program instead of the connection list.
    bool usage = false;
    std::optional<UsageTimeArgument> since;
    std::optional<UsageTimeArgument> until;
    std::optional<UsageGrouping> usageGrouping;  // none: one total per program
    std::string databaseFile;                    // empty: the one in the user's data folder
    // Counts the usage per program while logging and keeps it in the database.
    bool record = false;
    int keepDays = kDefaultUsageKeepDays;  // with record: how long the database keeps it
    // Serves the figures of each refresh for a metrics collector, and writes them into a file.
    std::optional<MetricsListenAddress> metricsListen;
    std::string metricsFile;           // empty: none
    std::size_t metricsPrograms = 20;  // programs with figures of their own
    bool help = false;
    bool version = false;
};

// A command line that cannot be used, with the German message that says why.
struct LogCommandError {
    std::string message;
};

std::variant<LogCommandOptions, LogCommandError> ParseLogCommandLine(
    std::span<const std::string_view> arguments);

// The German usage text, ending with a newline.
std::string LogCommandUsage();

}  // namespace konnexa
