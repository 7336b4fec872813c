#include "cli/log_command_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "texts/log_command.h"

namespace konnexa {

namespace {

// A decimal number of seconds; a comma is accepted for the decimal point as Germans write it.
std::optional<double> ParseSeconds(std::string_view text) {
    std::string normalized(text);
    for (char& c : normalized) {
        if (c == ',') {
            c = '.';
        }
    }
    double value = 0;
    const char* end = normalized.data() + normalized.size();
    const auto [stop, error] = std::from_chars(normalized.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<long> ParseCount(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::variant<LogCommandOptions, LogCommandError> ParseLogCommandLine(
    std::span<const std::string_view> arguments) {
    LogCommandOptions options;
    bool replaceGiven = false;
    bool countGiven = false;
    // Options that hold one value: given twice, one of the two would be dropped unseen.
    std::set<std::string_view> singleValuesGiven;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        if (argument.starts_with("--")) {
            if (const auto equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
            }
        }

        const bool takesValue = name == "--interval" || name == "--count" ||
                                name == "--resolve-wait" || name == "--output" ||
                                name == "--format" || name == "--pid" || name == "--port" ||
                                name == "--state";
        std::string_view value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return LogCommandError{texts::OptionNeedsValue(name)};
            }
        } else if (inlineValue) {
            return LogCommandError{texts::OptionTakesNoValue(name)};
        }
        const bool singleValue = name == "--interval" || name == "--count" ||
                                 name == "--resolve-wait" || name == "--output" ||
                                 name == "--format";
        if (singleValue && !singleValuesGiven.insert(name).second) {
            return LogCommandError{texts::OptionGivenTwice(name)};
        }

        if (name == "--interval") {
            const auto seconds = ParseSeconds(value);
            if (!seconds || *seconds < 0.1) {
                return LogCommandError{texts::InvalidInterval(value)};
            }
            options.intervalSeconds = *seconds;
        } else if (name == "--count") {
            const auto count = ParseCount(value);
            if (!count) {
                return LogCommandError{texts::InvalidCount(value)};
            }
            options.count = *count;
            countGiven = true;
        } else if (name == "--resolve-wait") {
            const auto seconds = ParseSeconds(value);
            if (!seconds || *seconds < 0) {
                return LogCommandError{texts::InvalidResolveWait(value)};
            }
            options.resolveWaitSeconds = *seconds;
        } else if (name == "--output") {
            if (value.empty()) {
                return LogCommandError{std::string(texts::kOutputNeedsFileName)};
            }
            options.outputFile = std::string(value);
        } else if (name == "--format") {
            if (value == "text") {
                options.format = LogFormat::Text;
            } else if (value == "csv") {
                options.format = LogFormat::Csv;
            } else if (value == "json") {
                options.format = LogFormat::Json;
            } else {
                return LogCommandError{texts::UnknownFormat(value)};
            }
        } else if (name == "--pid") {
            const auto pid = ParseNumber<std::uint32_t>(value);
            if (!pid) {
                return LogCommandError{texts::InvalidPid(value)};
            }
            options.filter.pids.push_back(*pid);
        } else if (name == "--port") {
            const auto port = ParseNumber<std::uint16_t>(value);
            if (!port) {
                return LogCommandError{texts::InvalidPort(value)};
            }
            options.filter.ports.push_back(*port);
        } else if (name == "--state") {
            const auto state = ParseTcpState(value);
            if (!state) {
                return LogCommandError{texts::UnknownState(value)};
            }
            options.filter.states.push_back(*state);
        } else if (name == "--events") {
            options.events = true;
        } else if (name == "--no-present") {
            options.noPresent = true;
        } else if (name == "--by-process") {
            options.byProcess = true;
        } else if (name == "--numeric") {
            options.numeric = true;
        } else if (name == "--established") {
            options.established = true;
        } else if (name == "--no-udp") {
            options.noUdp = true;
        } else if (name == "--no-ipv6") {
            options.noIpv6 = true;
        } else if (name == "--replace") {
            options.replace = true;
            replaceGiven = true;
        } else if (name == "--stats") {
            options.stats = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            return LogCommandError{texts::UnknownOption(argument)};
        }
    }

    if (replaceGiven && options.outputFile.empty()) {
        return LogCommandError{std::string(texts::kReplaceNeedsOutput)};
    }
    if (options.noPresent && !options.events) {
        return LogCommandError{std::string(texts::kNoPresentNeedsEvents)};
    }
    if (options.byProcess && options.events) {
        return LogCommandError{std::string(texts::kByProcessExcludesEvents)};
    }
    if (options.events && !countGiven) {
        // A journal of changes is watched until it is stopped.
        options.count = 0;
    }
    return options;
}

std::string LogCommandUsage() {
    return std::string(texts::kLogCommandUsage);
}

}  // namespace konnexa
