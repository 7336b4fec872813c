#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cli/endpoint_filter.h"

namespace konnexa {

enum class LogFormat { Text, Csv, Json };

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
