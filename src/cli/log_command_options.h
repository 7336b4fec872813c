#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace konnexa {

// What konnexa-log was asked to do.
struct LogCommandOptions {
    double intervalSeconds = 1.0;
    long count = 1;  // blocks to write; 0 = until interrupted
    bool numeric = false;
    bool established = false;
    bool noUdp = false;
    double resolveWaitSeconds = 2.0;
    std::string outputFile;  // empty: standard output
    bool replace = false;
    bool stats = false;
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
