/*
 * Turns the log command's words into LogCommandOptions, or into a LogCommandError naming the first
 * problem found, and turns a parsed usage time into a moment. Each word is split into an option
 * name and an optional "=value"; otherwise the value is taken from the next word unless that word
 * looks like an option. Options that hold one value are refused when given twice, and each option
 * is sorted into the live-list group or the usage-report group. After the loop, rules between
 * options are checked in a fixed order, and the count is set to endless where no --count was
 * given.
 */
#include "cli/log_command_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "platform/ipv6_address.h"
#include "texts/log_command.h"

namespace konnexa {

namespace {

// More programs of their own would make more series than a collector is glad to keep.
constexpr std::uint32_t kMaxMetricsPrograms = 1000;

// A hundred years: more is surely a slip of the keyboard.
constexpr int kMaxUsageKeepDays = 36500;

// A decimal number of seconds; a comma is accepted for the decimal point as Germans write it.
std::optional<double> ParseSeconds(std::string_view text) {
    // from_chars only reads '.' as the decimal point, so "0,5" becomes "0.5" first.
    std::string normalized(text);
    for (char& c : normalized) {
        if (c == ',') {
            c = '.';
        }
    }
    double value = 0;
    const char* end = normalized.data() + normalized.size();
    const auto [stop, error] = std::from_chars(normalized.data(), end, value);
    // stop != end rejects trailing text such as "2s"; isfinite rejects "inf" and "nan", which
    // from_chars would accept. Empty text and a leading '+' fail in from_chars. Negative values
    // pass here, so callers check the range.
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// from_chars reports result_out_of_range past the type's limits, so "70000" as std::uint16_t and
// "-1" as an unsigned type both give nullopt.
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

// Zero passes; the run loop treats a count of 0 as no limit and goes on until stopped.
std::optional<long> ParseCount(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Digits alone, exactly count of them (any number when count is 0), as a number.
std::optional<int> Digits(std::string_view text, std::size_t count) {
    // At most nine digits always fit an int; the digit check keeps out the signs that from_chars
    // would accept. Example: Digits("07", 2) gives 7, while Digits("7", 2) gives nullopt.
    if ((count != 0 && text.size() != count) || text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return ParseNumber<int>(text);
}

// 2026-12-24, 2026-12-24T18:30 or 2026-12-24 18:30:05 in local time; -7d and -12h back.
std::optional<UsageTimeArgument> ParseUsageTime(std::string_view text) {
    using Kind = UsageTimeArgument::Kind;
    // A relative time: "-7d" gives DaysBack 7 and "-12h" gives HoursBack 12. A length of at least
    // 3 means at least one digit, and more than 100000 is refused.
    if (text.size() >= 3 && text.front() == '-' && (text.back() == 'd' || text.back() == 'h')) {
        const auto count = Digits(text.substr(1, text.size() - 2), 0);
        if (!count || *count > 100000) {
            return std::nullopt;
        }
        return UsageTimeArgument{text.back() == 'd' ? Kind::DaysBack : Kind::HoursBack, *count};
    }
    // The date has fixed places: dashes at 4 and 7, ten characters in all. An optional time part
    // follows, six characters ("T18:30") or nine ("T18:30:05"), opened by 'T' or a space.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto year = Digits(text.substr(0, 4), 4);
    const auto month = Digits(text.substr(5, 2), 2);
    const auto day = Digits(text.substr(8, 2), 2);
    // These start at 0, so a bare date means midnight and a time without seconds means second 0.
    std::optional<int> hour = 0;
    std::optional<int> minute = 0;
    std::optional<int> second = 0;
    const std::string_view time = text.substr(10);
    if (!time.empty()) {
        if ((time.size() != 6 && time.size() != 9) || (time[0] != 'T' && time[0] != ' ') ||
            time[3] != ':' || (time.size() == 9 && time[6] != ':')) {
            return std::nullopt;
        }
        hour = Digits(time.substr(1, 2), 2);
        minute = Digits(time.substr(4, 2), 2);
        second = time.size() == 9 ? Digits(time.substr(7, 2), 2) : std::optional<int>(0);
    }
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // When LocalMoment gives no result for the fields, the argument is refused.
    const auto moment = LocalMoment(*year, *month, *day, *hour, *minute, *second);
    if (!moment) {
        return std::nullopt;
    }
    return UsageTimeArgument{Kind::Moment, *moment};
}

// The word after an option that takes a value is that value, unless it is an option itself:
// "--interval --count 3" lacks an interval rather than asking for one of "--count". A value
// that begins with two dashes can still be given as --output=--name.
bool LooksLikeOption(std::string_view argument) {
    // Only "--" words and "-h" count as options, so "--since -7d" still takes "-7d" as its value.
    return argument.starts_with("--") || argument == "-h";
}

// A dotted quad of four decimal numbers up to 255, without leading zeros that some would read as
// octal.
std::optional<std::uint32_t> ParseDottedQuad(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const auto dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view number = text.substr(0, dot);
        const auto value = Digits(number, 0);
        if (!value || *value > 255 || number.size() > 3 ||
            (number.size() > 1 && number[0] == '0')) {
            return std::nullopt;
        }
        address = address << 8 | static_cast<std::uint32_t>(*value);
        // The last part has no dot after it, so min keeps remove_prefix within the text.
        text.remove_prefix(std::min(text.size(), dot + 1));
    }
    return address;
}

// 127.0.0.1:9100 or [::1]:9100.
std::optional<MetricsListenAddress> ParseListenAddress(std::string_view text) {
    // The last colon is the one before the port, so the colons of "[::1]:9100" stay with the host.
    // Port 0 is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto port = Digits(text.substr(colon + 1), 0);
    if (!port || *port < 1 || *port > 65535) {
        return std::nullopt;
    }
    MetricsListenAddress address;
    address.port = static_cast<std::uint16_t>(*port);
    const std::string_view host = text.substr(0, colon);
    // A size above 2 requires an address inside the brackets. An unbracketed IPv6 address such as
    // "::1:9100" splits at its last colon, fails as a dotted quad and is refused, as are host
    // names.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        const std::string_view inner = host.substr(1, host.size() - 2);
        const auto bytes = ParseIPv6(inner);
        if (!bytes) {
            return std::nullopt;
        }
        address.host = std::string(inner);
        // For IPv6 only ::1 itself counts as loopback; for IPv4, any address whose top byte is
        // 127.
        address.loopback = *bytes == ParseIPv6("::1");
        return address;
    }
    const auto quad = ParseDottedQuad(host);
    if (!quad) {
        return std::nullopt;
    }
    address.host = std::string(host);
    address.loopback = *quad >> 24 == 127;
    return address;
}

}  // namespace

// A Moment is used as it stands. Hours back count from the start of the current local hour, so
// -12h gives that hour start minus 12 * 3600.
UsageMoment ResolveUsageTime(const UsageTimeArgument& argument, UsageMoment now) {
    switch (argument.kind) {
        case UsageTimeArgument::Kind::Moment:
            return argument.value;
        case UsageTimeArgument::Kind::DaysBack:
            return LocalDayStartBefore(now, static_cast<int>(argument.value));
        case UsageTimeArgument::Kind::HoursBack:
            return LocalHourStart(now) - argument.value * 3600;
    }
    // Reached only with a kind outside the enum.
    return now;
}

std::variant<LogCommandOptions, LogCommandError> ParseLogCommandLine(
    std::span<const std::string_view> arguments) {
    LogCommandOptions options;
    bool replaceGiven = false;
    bool countGiven = false;
    bool intervalGiven = false;
    bool keepDaysGiven = false;
    bool metricsProgramsGiven = false;
    // Options that hold one value: given twice, one of the two would be dropped unseen.
    std::set<std::string_view> singleValuesGiven;
    // The options of the live connection list, which a report of the kept usage does not take.
    std::optional<std::string_view> listOption;
    // The options of that report, which only it takes.
    std::optional<std::string_view> usageOption;

    // Each pass handles one option; an option with a separate value also consumes the next word
    // through ++i.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Only "--" words are split, at the first '=': "--output=a=b" has the value "a=b", while
        // "-h=x" keeps its whole name and ends up as an unknown option.
        if (argument.starts_with("--")) {
            if (const auto equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
            }
        }

        // --pid, --port and --state take values but are missing from the single-value list below:
        // each repeat adds one more entry to the filter.
        const bool takesValue =
            name == "--interval" || name == "--count" || name == "--resolve-wait" ||
            name == "--output" || name == "--format" || name == "--pid" || name == "--port" ||
            name == "--state" || name == "--since" || name == "--until" || name == "--by" ||
            name == "--database" || name == "--keep-days" || name == "--metrics-listen" ||
            name == "--metrics-file" || name == "--metrics-programs";
        std::string_view value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size() && !LooksLikeOption(arguments[i + 1])) {
                value = arguments[++i];
            } else {
                // Reached when the option is last or the next word looks like an option. An empty
                // inline value such as "--output=" passes here and is judged by the option's own
                // check.
                return LogCommandError{texts::OptionNeedsValue(name)};
            }
        } else if (inlineValue) {
            return LogCommandError{texts::OptionTakesNoValue(name)};
        }
        const bool singleValue =
            name == "--interval" || name == "--count" || name == "--resolve-wait" ||
            name == "--output" || name == "--format" || name == "--since" || name == "--until" ||
            name == "--by" || name == "--database" || name == "--keep-days" ||
            name == "--metrics-listen" || name == "--metrics-file" || name == "--metrics-programs";
        // insert reports false on a second insertion, so "--count 3 --count=3" is refused too.
        if (singleValue && !singleValuesGiven.insert(name).second) {
            return LogCommandError{texts::OptionGivenTwice(name)};
        }

        // value_or keeps the first option seen in each group, which is the one the later error
        // names. --format and --database can go with either group, and --keep-days belongs to
        // recording.
        if (name == "--since" || name == "--until" || name == "--by") {
            usageOption = usageOption.value_or(name);
        } else if (name != "--usage" && name != "--format" && name != "--database" &&
                   name != "--keep-days" && name != "--help" && name != "-h" &&
                   name != "--version" && name.starts_with("--")) {
            listOption = listOption.value_or(name);
        }

        if (name == "--interval") {
            const auto seconds = ParseSeconds(value);
            // Intervals below 0.1 seconds, such as "0,05", are refused.
            if (!seconds || *seconds < 0.1) {
                return LogCommandError{texts::InvalidInterval(value)};
            }
            options.intervalSeconds = *seconds;
            intervalGiven = true;
        } else if (name == "--count") {
            const auto count = ParseCount(value);
            if (!count) {
                return LogCommandError{texts::InvalidCount(value)};
            }
            options.count = *count;
            countGiven = true;
        } else if (name == "--resolve-wait") {
            const auto seconds = ParseSeconds(value);
            // Zero is allowed, and the run only waits for host names when this is above 0.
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
            // Port 0 passes here, unlike the port of --metrics-listen.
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
        } else if (name == "--since" || name == "--until") {
            const auto time = ParseUsageTime(value);
            if (!time) {
                return LogCommandError{texts::InvalidUsageTime(value)};
            }
            (name == "--since" ? options.since : options.until) = *time;
        } else if (name == "--by") {
            if (value == "hour") {
                options.usageGrouping = UsageGrouping::Hour;
            } else if (value == "day") {
                options.usageGrouping = UsageGrouping::Day;
            } else if (value == "month") {
                options.usageGrouping = UsageGrouping::Month;
            } else {
                return LogCommandError{texts::UnknownUsagePeriod(value)};
            }
        } else if (name == "--database") {
            if (value.empty()) {
                return LogCommandError{std::string(texts::kDatabaseNeedsFileName)};
            }
            options.databaseFile = std::string(value);
        } else if (name == "--keep-days") {
            const auto days = ParseNumber<int>(value);
            // From one day up to kMaxUsageKeepDays.
            if (!days || *days < 1 || *days > kMaxUsageKeepDays) {
                return LogCommandError{texts::InvalidKeepDays(value)};
            }
            options.keepDays = *days;
            keepDaysGiven = true;
        } else if (name == "--metrics-listen") {
            const auto address = ParseListenAddress(value);
            if (!address) {
                return LogCommandError{texts::InvalidListenAddress(value)};
            }
            options.metricsListen = *address;
        } else if (name == "--metrics-file") {
            if (value.empty()) {
                return LogCommandError{std::string(texts::kMetricsFileNeedsFileName)};
            }
            options.metricsFile = std::string(value);
        } else if (name == "--metrics-programs") {
            const auto programs = ParseNumber<std::uint32_t>(value);
            // From 0 up to kMaxMetricsPrograms; 0 passes.
            if (!programs || *programs > kMaxMetricsPrograms) {
                return LogCommandError{texts::InvalidMetricsPrograms(value)};
            }
            options.metricsPrograms = *programs;
            metricsProgramsGiven = true;
        } else if (name == "--record") {
            options.record = true;
        } else if (name == "--usage") {
            options.usage = true;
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
        } else if (argument.size() > 1 && argument.starts_with('-')) {
            return LogCommandError{texts::UnknownOption(argument)};
        } else {
            return LogCommandError{texts::UnexpectedArgument(argument)};
        }
    }

    // These checks run in order and the first that fails is reported, so "--usage --pid 5
    // --by-process --events" names --pid.
    if (options.usage && listOption) {
        return LogCommandError{texts::OptionNotWithUsage(*listOption)};
    }
    if (!options.usage && usageOption) {
        return LogCommandError{texts::OptionOnlyWithUsage(*usageOption)};
    }
    // The database is read by --usage and written by --record.
    if (!options.usage && !options.record && !options.databaseFile.empty()) {
        return LogCommandError{std::string(texts::kDatabaseNeedsUsageOrRecord)};
    }
    // keepDaysGiven is used because a keep-days value already set by default cannot be told apart
    // from one that was given.
    if (keepDaysGiven && !options.record) {
        return LogCommandError{std::string(texts::kKeepDaysNeedsRecord)};
    }
    // Either a listen address or a metrics file must be there for the program limit to apply.
    if (metricsProgramsGiven && !options.metricsListen && options.metricsFile.empty()) {
        return LogCommandError{std::string(texts::kMetricsProgramsNeedsMetrics)};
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
    // An explicit --count always wins, so "--events --count 2" still stops after two refreshes.
    // Without it, each of these three makes the run endless.
    if ((options.events || intervalGiven || options.metricsListen) && !countGiven) {
        // A journal of changes, a log at a chosen interval, and a server of the figures go on
        // until they are stopped.
        options.count = 0;
    }
    return options;
}

// Returns its own copy of the usage text.
std::string LogCommandUsage() {
    return std::string(texts::kLogCommandUsage);
}

}  // namespace konnexa
