/*
 * Tests the log command's argument parsing: string_view vectors go into ParseLogCommandLine, and
 * each test checks either the filled LogCommandOptions or the German message of the
 * LogCommandError. The helpers Parse, ParseOk and ErrorOf unwrap the variant; when the other
 * alternative comes back they record a gtest failure and return a default value, so table-driven
 * loops go on to later cases. The cases cover defaults and how the count depends on interval,
 * events and metrics, as well as duplicate options, values that begin with a dash, usage-report
 * and recording options, metrics addresses and the width of the usage text. The second pair of
 * namespace blocks reopens the same unnamed namespace, so its tests use the same helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/log_command_options.h"
#include "platform/endpoint_rows.h"
#include "support/utf8_text.h"

namespace konnexa {
namespace {

std::variant<LogCommandOptions, LogCommandError> Parse(std::vector<std::string_view> arguments) {
    return ParseLogCommandLine(arguments);
}

// On a refusal, records the message as a failure and returns default options, so the test
// continues with checks that then fail on their own.
LogCommandOptions ParseOk(std::vector<std::string_view> arguments) {
    auto result = Parse(std::move(arguments));
    if (auto* error = std::get_if<LogCommandError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<LogCommandOptions>(result);
}

// The message of a command line that must be refused; empty, with a failure, for one taken.
std::string ErrorOf(std::vector<std::string_view> arguments) {
    const auto result = Parse(arguments);
    if (const auto* error = std::get_if<LogCommandError>(&result)) {
        return error->message;
    }
    // The space-joined line is built only to name the accepted command line in the failure.
    std::string line;
    for (const std::string_view argument : arguments) {
        line += std::string(argument) + " ";
    }
    ADD_FAILURE() << "taken: " << line;
    return {};
}

TEST(LogCommandLine, DefaultsWithoutArguments) {
    const auto options = ParseOk({});
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 1.0);
    EXPECT_EQ(options.count, 1);
    EXPECT_DOUBLE_EQ(options.resolveWaitSeconds, 2.0);
    EXPECT_FALSE(options.numeric || options.established || options.noUdp || options.replace ||
                 options.stats || options.help || options.version);
    EXPECT_TRUE(options.outputFile.empty());
}

// One block by default; an interval or events without a count log until stopped; a count given
// is kept, in whichever order the options stand.
TEST(LogCommandLine, CountDefaultsToUntilStoppedWithAnIntervalOrEvents) {
    // The case "--interval=0,5" also shows the = form and a decimal comma. An explicit "--count 0"
    // gives the same 0 as leaving the count out.
    const struct {
        std::vector<std::string_view> arguments;
        long count;
    } cases[] = {
        {{}, 1},
        {{"--numeric"}, 1},
        {{"--interval", "2"}, 0},
        {{"--interval=0,5", "--numeric"}, 0},
        {{"--events"}, 0},
        {{"--interval", "2", "--count", "1"}, 1},
        {{"--count", "5", "--interval", "2"}, 5},
        {{"--interval", "2", "--count", "0"}, 0},
    };
    for (const auto& c : cases) {
        std::string line;
        // The joined arguments label each failing case.
        for (const auto argument : c.arguments) {
            line += std::string(argument) + " ";
        }
        EXPECT_EQ(ParseOk(c.arguments).count, c.count) << line;
    }
}

TEST(LogCommandLine, ReadsEveryOption) {
    // Mixes the separate-value form and the = form. --resolve-wait 0 is accepted even though the
    // default is 2.
    const auto options =
        ParseOk({"--interval", "0.5", "--count=0", "--numeric", "--established", "--no-udp",
                 "--resolve-wait", "0", "--output", "log.txt", "--replace", "--stats"});
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 0.5);
    EXPECT_EQ(options.count, 0);
    EXPECT_TRUE(options.numeric);
    EXPECT_TRUE(options.established);
    EXPECT_TRUE(options.noUdp);
    EXPECT_DOUBLE_EQ(options.resolveWaitSeconds, 0.0);
    EXPECT_EQ(options.outputFile, "log.txt");
    EXPECT_TRUE(options.replace);
    EXPECT_TRUE(options.stats);

    // A decimal comma reads as a point: 2,5 gives 2.5.
    EXPECT_DOUBLE_EQ(ParseOk({"--interval=2,5"}).intervalSeconds, 2.5);
    EXPECT_TRUE(ParseOk({"--help"}).help);
    EXPECT_TRUE(ParseOk({"--version"}).version);
}

TEST(LogCommandLine, RefusesBadArgumentsWithAGermanMessage) {
    // Each refusal is matched by a part of its message. Below 0.1, a trailing unit and non-numbers
    // are refused for the interval. A flag given "=value" is refused. The pid 4294967296 is one
    // past the uint32 range, and the port 65536 one past uint16. "-" and a word without dashes are
    // stray arguments. Options that take one value may appear once, in either form.
    const struct {
        std::vector<std::string_view> arguments;
        std::string_view messagePart;
    } cases[] = {
        {{"--interval", "0.05"}, "Intervall"},
        {{"--interval", "abc"}, "Intervall"},
        {{"--interval", "1s"}, "Intervall"},
        {{"--interval"}, "braucht einen Wert"},
        {{"--count", "-1"}, "Anzahl"},
        {{"--count", "2.5"}, "Anzahl"},
        {{"--resolve-wait", "-1"}, "Wartezeit"},
        {{"--output", ""}, "Dateinamen"},
        {{"--replace"}, "--output"},
        {{"--stats=yes"}, "keinen Wert"},
        {{"--format", "xml"}, "Format"},
        {{"--format"}, "braucht einen Wert"},
        {{"--pid", "-3"}, "Prozess-ID"},
        {{"--pid", "4294967296"}, "Prozess-ID"},
        {{"--port", "65536"}, "Port"},
        {{"--port", ""}, "Port"},
        {{"--state", "OFFEN"}, "Status"},
        {{"--state", "13"}, "Status"},
        {{"--state", "0"}, "Status"},
        {{"--no-present"}, "--events"},
        {{"--by-process", "--events"}, "schließen sich aus"},
        {{"--events=1"}, "keinen Wert"},
        {{"--frobnicate"}, "Unbekannte Option"},
        {{"-x"}, "Unbekannte Option"},
        {{"datei.txt"}, "Unerwartetes Argument \"datei.txt\""},
        {{"--numeric", "-"}, "Unerwartetes Argument \"-\""},
        {{"--count", "2", "3"}, "Unerwartetes Argument \"3\""},
        {{"--format", "csv", "--format=json"}, "--format darf nur einmal"},
        {{"--output", "a.log", "--numeric", "--output", "b.log"}, "--output darf nur einmal"},
        {{"--count=1", "--count", "1"}, "--count darf nur einmal"},
        {{"--interval", "1", "--interval", "2"}, "--interval darf nur einmal"},
        {{"--resolve-wait", "0", "--resolve-wait", "0"}, "--resolve-wait darf nur einmal"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf(c.arguments);
        EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    }
}

// Every option that takes a value says so by name when the value is missing: at the end of the
// line, or where the next word is another option, which is never taken as the value.
TEST(LogCommandLine, AnOptionWithoutItsValueIsNamed) {
    // Each value option is paired with each follower. The follower is never taken as the value,
    // even "-h" or an "--output=" word, and the exact message names the option.
    const std::string_view optionsWithValues[] = {
        "--interval", "--count", "--resolve-wait", "--output", "--format", "--pid",
        "--port",     "--state", "--since",        "--until",  "--by",     "--database"};
    const std::vector<std::string_view> followers[] = {
        {}, {"--numeric"}, {"--count", "3"}, {"--help"}, {"-h"}, {"--output=a.log"}};
    for (const std::string_view option : optionsWithValues) {
        for (const auto& follower : followers) {
            std::vector<std::string_view> arguments{option};
            arguments.insert(arguments.end(), follower.begin(), follower.end());
            // The bare follower "--numeric" would otherwise be taken silently, so the exact
            // message shows the option itself was refused.
            EXPECT_EQ(ErrorOf(arguments),
                      "Die Option " + std::string(option) + " braucht einen Wert.");
        }
    }
}

TEST(LogCommandLine, AValueThatLooksLikeANumberOrADashIsStillTheValue) {
    // A single dash does not make a word an option: the value is read and judged as a value.
    const struct {
        std::vector<std::string_view> arguments;
        std::string_view message;
    } refused[] = {
        {{"--count", "-1"}, "Ungültige Anzahl \"-1\": erwartet wird eine ganze Zahl ab 0."},
        {{"--interval", "-2"},
         "Ungültiges Intervall \"-2\": erwartet wird eine Zahl von Sekunden, mindestens 0.1."},
        {{"--format", "-"}, "Unbekanntes Format \"-\": erwartet wird text, csv oder json."},
    };
    // Numbers and a lone dash are read as values and judged by the option's own rules, so the
    // messages quote them.
    for (const auto& c : refused) {
        EXPECT_EQ(ErrorOf(c.arguments), c.message);
    }
    // "-" is a legal file name. The = form binds "--log" as the value even though it looks like an
    // option.
    EXPECT_EQ(ParseOk({"--output", "-", "--numeric"}).outputFile, "-");
    EXPECT_EQ(ParseOk({"--output=--log", "--numeric"}).outputFile, "--log");
    const auto options = ParseOk({"--interval", "2", "--count", "0", "--numeric"});
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 2.0);
    EXPECT_EQ(options.count, 0);
    EXPECT_TRUE(options.numeric);
}

TEST(LogCommandLine, ReadsFormatsEventsAndFilters) {
    // --pid repeats and builds a list in order, 0 included. --state takes a lower-case name or a
    // number: 5 is read as the established state.
    const auto options = ParseOk({"--format", "json", "--events", "--no-present", "--pid", "812",
                                  "--pid=0", "--port", "443", "--state", "abhören", "--state=5"});
    EXPECT_EQ(options.format, LogFormat::Json);
    EXPECT_TRUE(options.events);
    EXPECT_TRUE(options.noPresent);
    EXPECT_EQ(options.filter.pids, (std::vector<std::uint32_t>{812, 0}));
    EXPECT_EQ(options.filter.ports, (std::vector<std::uint16_t>{443}));
    EXPECT_EQ(options.filter.states,
              (std::vector<std::uint32_t>{kTcpStateListen, kTcpStateEstablished}));
    // --events without --count runs until stopped.
    EXPECT_EQ(options.count, 0) << "events run until stopped unless counted";

    EXPECT_EQ(ParseOk({"--format=csv"}).format, LogFormat::Csv);
    EXPECT_EQ(ParseOk({"--format", "text"}).format, LogFormat::Text);
    EXPECT_EQ(ParseOk({"--events", "--count", "3"}).count, 3);
    EXPECT_EQ(ParseOk({}).format, LogFormat::Text);
    EXPECT_TRUE(ParseOk({}).filter.Empty());
    EXPECT_FALSE(ParseOk({}).byProcess);
    EXPECT_TRUE(ParseOk({"--by-process", "--format", "csv", "--port", "22"}).byProcess);
    // Every state by its name as the list shows it, and in lower case.
    for (std::uint32_t state = kTcpStateClosed; state <= kTcpStateDeleteTcb; ++state) {
        const std::string name(TcpStateName(state));
        EXPECT_EQ(ParseTcpState(name), state) << name;
    }
    // Lower-case names, umlauts included, are read too.
    EXPECT_EQ(ParseTcpState("geschlossen"), kTcpStateClosed);
    EXPECT_EQ(ParseTcpState("letzte_bestätigung"), kTcpStateLastAck);
}

TEST(LogCommandLine, ReadsTheOptionsOfTheUsageReport) {
    using Kind = UsageTimeArgument::Kind;
    // "-7d" after --since is taken as the value despite its dash. "--until=-12h" uses the = form.
    const auto options = ParseOk({"--usage", "--since", "-7d", "--until=-12h", "--by", "month",
                                  "--format", "csv", "--database", "v.sqlite"});
    EXPECT_TRUE(options.usage);
    EXPECT_EQ(options.since, (UsageTimeArgument{Kind::DaysBack, 7}));
    EXPECT_EQ(options.until, (UsageTimeArgument{Kind::HoursBack, 12}));
    EXPECT_EQ(options.usageGrouping, UsageGrouping::Month);
    EXPECT_EQ(options.format, LogFormat::Csv);
    EXPECT_EQ(options.databaseFile, "v.sqlite");

    const auto plain = ParseOk({"--usage"});
    // Without these options, since, until and the grouping stay unset.
    EXPECT_FALSE(plain.since || plain.until || plain.usageGrouping);
    EXPECT_TRUE(plain.databaseFile.empty());
    EXPECT_EQ(ParseOk({"--usage", "--by=hour"}).usageGrouping, UsageGrouping::Hour);
    EXPECT_EQ(ParseOk({"--usage", "--by", "day"}).usageGrouping, UsageGrouping::Day);

    // Local calendar times in each written form.
    const struct {
        std::string_view text;
        int year, month, day, hour, minute, second;
    } times[] = {
        {"2026-12-24", 2026, 12, 24, 0, 0, 0},
        {"2026-12-24T18:30", 2026, 12, 24, 18, 30, 0},
        {"2026-12-24 18:30:05", 2026, 12, 24, 18, 30, 5},
        {"2028-02-29T00:00:59", 2028, 2, 29, 0, 0, 59},
    };
    for (const auto& t : times) {
        const auto parsed = ParseOk({"--usage", "--since", t.text});
        ASSERT_TRUE(parsed.since) << t.text;
        EXPECT_EQ(parsed.since->kind, Kind::Moment) << t.text;
        EXPECT_EQ(parsed.since->value,
                  LocalMoment(t.year, t.month, t.day, t.hour, t.minute, t.second))
            << t.text;
    }
}

// Recording goes with every kind of log and format, into the default database or a named one.
TEST(LogCommandLine, ReadsTheOptionsOfRecording) {
    const auto plain = ParseOk({"--numeric"});
    EXPECT_FALSE(plain.record);
    EXPECT_EQ(plain.keepDays, kDefaultUsageKeepDays);

    // --interval 60 without a count switches to logging until stopped.
    const auto options =
        ParseOk({"--record", "--database", "v.sqlite", "--keep-days=30", "--interval", "60"});
    EXPECT_TRUE(options.record);
    EXPECT_FALSE(options.usage);
    EXPECT_EQ(options.databaseFile, "v.sqlite");
    EXPECT_EQ(options.keepDays, 30);
    EXPECT_EQ(options.count, 0);

    const auto byDefault = ParseOk({"--record"});
    EXPECT_TRUE(byDefault.record);
    EXPECT_TRUE(byDefault.databaseFile.empty());
    EXPECT_EQ(byDefault.keepDays, kDefaultUsageKeepDays);

    // --record combines with formats, per-process output, events, file output and the keep-days
    // upper bound.
    const std::vector<std::vector<std::string_view>> combined = {
        {"--record", "--format", "csv"},
        {"--record", "--format", "json", "--by-process"},
        {"--events", "--no-present", "--record"},
        {"--record", "--output", "a.log", "--replace", "--state", "HERGESTELLT"},
        {"--record", "--keep-days", "36500"},
    };
    for (const auto& arguments : combined) {
        EXPECT_TRUE(ParseOk(arguments).record) << arguments.front();
    }

    // keep-days must be a whole number from 1 to 36500. 2147483648 is one past the signed 32-bit
    // range, and the empty string and decimals are refused with the same message.
    for (const std::string_view days : {"0", "-1", "36501", "x", "", "1.5", "2147483648"}) {
        const auto result = Parse({"--record", "--keep-days", days});
        const auto* error = std::get_if<LogCommandError>(&result);
        ASSERT_NE(error, nullptr) << days;
        EXPECT_EQ(error->message, "Ungültige Anzahl von Tagen \"" + std::string(days) +
                                      "\": erwartet wird eine ganze Zahl von 1 bis 36500.");
    }
}

TEST(LogCommandLine, TimesBackCountFromLocalMidnightOrTheFullHour) {
    const UsageMoment now = 1797422400 + 1234;  // 2026-12-16 12:20:34 UTC
    // DaysBack 0 is the start of the current local day. HoursBack 2 is the current full hour minus
    // 7200 s. A Moment passes through unchanged.
    EXPECT_EQ(ResolveUsageTime({UsageTimeArgument::Kind::DaysBack, 0}, now), LocalDayStart(now));
    EXPECT_EQ(ResolveUsageTime({UsageTimeArgument::Kind::DaysBack, 7}, now),
              LocalDayStartBefore(now, 7));
    EXPECT_EQ(ResolveUsageTime({UsageTimeArgument::Kind::HoursBack, 2}, now),
              LocalHourStart(now) - 7200);
    EXPECT_EQ(ResolveUsageTime({UsageTimeArgument::Kind::Moment, 42}, now), 42);
}

TEST(LogCommandLine, RefusesUsageOptionsOutOfPlace) {
    // Messages are compared by prefix, so a message that continues after the quoted part still
    // matches.
    const struct {
        std::vector<std::string_view> arguments;
        std::string_view message;
    } cases[] = {
        {{"--since", "2026-12-01"}, "Die Option --since gilt nur zusammen mit --usage."},
        {{"--by", "day", "--numeric"}, "Die Option --by gilt nur zusammen mit --usage."},
        {{"--database", "v.sqlite"},
         "Die Option --database gilt nur zusammen mit --usage oder --record."},
        {{"--usage", "--record"}, "Die Option --record gilt nicht zusammen mit --usage."},
        {{"--record", "--usage", "--database", "v.sqlite"},
         "Die Option --record gilt nicht zusammen mit --usage."},
        {{"--keep-days", "30"}, "Die Option --keep-days gilt nur zusammen mit --record."},
        {{"--usage", "--keep-days", "30"},
         "Die Option --keep-days gilt nur zusammen mit --record."},
        {{"--record", "--since", "-7d"}, "Die Option --since gilt nur zusammen mit --usage."},
        {{"--record", "--keep-days", "1", "--keep-days", "2"},
         "Die Option --keep-days darf nur einmal"},
        {{"--record", "--keep-days"}, "Die Option --keep-days braucht einen Wert."},
        {{"--record", "--database", ""}, "Die Option --database braucht einen Dateinamen."},
        {{"--usage", "--count", "2"}, "Die Option --count gilt nicht zusammen mit --usage."},
        {{"--usage", "--events"}, "Die Option --events gilt nicht zusammen mit --usage."},
        {{"--output", "a.log", "--usage"}, "Die Option --output gilt nicht zusammen mit --usage."},
        {{"--usage", "--pid", "1"}, "Die Option --pid gilt nicht zusammen mit --usage."},
        {{"--usage", "--by", "week"},
         "Unbekannter Zeitraum \"week\": erwartet wird hour, day oder month."},
        {{"--usage", "--by", "day", "--by", "hour"}, "Die Option --by darf nur einmal"},
        {{"--usage", "--database", ""}, "Die Option --database braucht einen Dateinamen."},
        {{"--usage", "--until"}, "Die Option --until braucht einen Wert."},
    };
    for (const auto& c : cases) {
        const auto result = Parse(c.arguments);
        const auto* error = std::get_if<LogCommandError>(&result);
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_EQ(error->message.substr(0, c.message.size()), c.message);
    }
    // Refused times: dates that do not exist, hour 24, an hour without minutes, a one-digit
    // second, the dotted form, unpadded fields and a wrong separator. Also refused: offsets
    // without a unit or number, the unknown unit w, an offset far too large, a plus sign, the
    // empty string and a word.
    for (const std::string_view time :
         {"2026-02-30", "2026-13-01", "2026-12-24T24:00", "2026-12-24T18", "2026-12-24T18:30:5",
          "24.12.2026", "2026-1-5", "2026-12-24X18:30", "-7", "-d", "-7w", "-1000000d", "+7d", "",
          "gestern"}) {
        const auto result = Parse({"--usage", "--since", time});
        const auto* error = std::get_if<LogCommandError>(&result);
        ASSERT_NE(error, nullptr) << time;
        // rfind with position 0 only checks whether the message starts with this text.
        EXPECT_EQ(error->message.rfind("Ungültige Zeit \"" + std::string(time) + "\"", 0), 0u)
            << error->message;
    }
}

TEST(LogCommandLine, UsageNamesEveryOption) {
    const std::string usage = LogCommandUsage();
    for (const char* option : {"--interval",     "--count",
                               "--numeric",      "--established",
                               "--no-udp",       "--resolve-wait",
                               "--output",       "--replace",
                               "--stats",        "--help",
                               "--version",      "--format",
                               "--events",       "--no-present",
                               "--by-process",   "--pid",
                               "--port",         "--state",
                               "--usage",        "--since",
                               "--until",        "--by",
                               "--database",     "--record",
                               "--keep-days",    "--metrics-listen",
                               "--metrics-file", "--metrics-programs"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // The usage text must end with a line break.
    EXPECT_EQ(usage.back(), '\n');
}

// An 80-column console wraps a line of 80 characters before its line break, so every line
// stays within 79; umlauts count as one character each.
TEST(LogCommandLine, UsageFitsAnEightyColumnConsole) {
    const std::string usage = LogCommandUsage();
    std::string_view rest = usage;
    // Splits at each LF; a last piece without one is taken whole through npos.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // CharacterCount counts a multi-byte UTF-8 umlaut as one character.
        EXPECT_LE(CharacterCount(line), 79U) << line;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

}  // namespace
}  // namespace konnexa

namespace konnexa {
namespace {

TEST(LogCommandLine, ReadsTheOptionsOfTheMetricsExport) {
    const LogCommandOptions options =
        ParseOk({"--metrics-listen", "127.0.0.1:9100", "--metrics-file", "k.prom",
                 "--metrics-programs", "5"});
    ASSERT_TRUE(options.metricsListen);
    // The third member is true for the loopback cases 127.0.0.x and ::1 and false for the wildcard
    // and other addresses in the table below.
    EXPECT_EQ(*options.metricsListen, (MetricsListenAddress{"127.0.0.1", 9100, true}));
    EXPECT_EQ(options.metricsFile, "k.prom");
    EXPECT_EQ(options.metricsPrograms, 5u);
    // A server of the figures runs until it is stopped, unless a count is given.
    EXPECT_EQ(options.count, 0);
    EXPECT_EQ(ParseOk({"--metrics-listen", "127.0.0.1:9100", "--count", "3"}).count, 3);
    // A file alone is written after one refresh, as a log is.
    EXPECT_EQ(ParseOk({"--metrics-file", "k.prom"}).count, 1);
    // Without --metrics-programs the default is 20.
    EXPECT_EQ(ParseOk({"--metrics-file", "k.prom"}).metricsPrograms, 20u);

    struct Case {
        std::string_view text;
        MetricsListenAddress address;
    };
    // For IPv6 the brackets are stripped from the stored address, and the port is kept.
    for (const Case& c :
         {Case{"127.0.0.2:1", {"127.0.0.2", 1, true}}, Case{"[::1]:9100", {"::1", 9100, true}},
          Case{"[::]:9100", {"::", 9100, false}}, Case{"0.0.0.0:65535", {"0.0.0.0", 65535, false}},
          Case{"192.0.2.7:9100", {"192.0.2.7", 9100, false}}}) {
        const LogCommandOptions parsed = ParseOk({"--metrics-listen", c.text});
        ASSERT_TRUE(parsed.metricsListen) << c.text;
        EXPECT_EQ(*parsed.metricsListen, c.address) << c.text;
    }
}

TEST(LogCommandLine, RefusesBadMetricsOptions) {
    // Refused addresses: no port, an empty port, port 0 or 65536, a host name, unbracketed IPv6,
    // brackets without a port, IPv4 in brackets, a leading-zero or out-of-range octet, three
    // octets, no address, and a non-digit port.
    for (const std::string_view address :
         {"127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "localhost:9100", "::1:9100",
          "[::1]", "[127.0.0.1]:9100", "127.0.0.01:9100", "256.0.0.1:9100", "1.2.3:9100", ":9100",
          "127.0.0.1:9x"}) {
        EXPECT_EQ(ErrorOf({"--metrics-listen", address}),
                  "Ungültige Adresse \"" + std::string(address) +
                      "\": erwartet wird ADRESSE:PORT mit einer IPv4-Adresse wie 127.0.0.1:9100 "
                      "oder einer IPv6-Adresse in eckigen Klammern wie [::1]:9100.");
    }
    // The program count must lie from 0 to 1000.
    EXPECT_EQ(ErrorOf({"--metrics-programs", "1001", "--metrics-file", "k"}),
              "Ungültige Anzahl von Programmen \"1001\": erwartet wird eine ganze Zahl von 0 bis "
              "1000.");
    EXPECT_EQ(ErrorOf({"--metrics-programs", "3"}),
              "Die Option --metrics-programs gilt nur zusammen mit --metrics-listen oder "
              "--metrics-file.");
    // The = form with an empty value counts as a missing file name.
    EXPECT_EQ(ErrorOf({"--metrics-file="}), "Die Option --metrics-file braucht einen Dateinamen.");
    EXPECT_EQ(ErrorOf({"--usage", "--metrics-file", "k"}),
              "Die Option --metrics-file gilt nicht zusammen mit --usage.");
    // A repeated --metrics-listen gets the full duplicate message.
    EXPECT_EQ(ErrorOf({"--metrics-listen", "127.0.0.1:1", "--metrics-listen", "127.0.0.1:2"}),
              "Die Option --metrics-listen darf nur einmal angegeben werden.");
}

}  // namespace
}  // namespace konnexa
