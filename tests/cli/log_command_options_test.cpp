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

LogCommandOptions ParseOk(std::vector<std::string_view> arguments) {
    auto result = Parse(std::move(arguments));
    if (auto* error = std::get_if<LogCommandError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<LogCommandOptions>(result);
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
        for (const auto argument : c.arguments) {
            line += std::string(argument) + " ";
        }
        EXPECT_EQ(ParseOk(c.arguments).count, c.count) << line;
    }
}

TEST(LogCommandLine, ReadsEveryOption) {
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

    EXPECT_DOUBLE_EQ(ParseOk({"--interval=2,5"}).intervalSeconds, 2.5);
    EXPECT_TRUE(ParseOk({"--help"}).help);
    EXPECT_TRUE(ParseOk({"--version"}).version);
}

TEST(LogCommandLine, RefusesBadArgumentsWithAGermanMessage) {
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
        {{"datei.txt"}, "Unbekannte Option"},
        {{"--format", "csv", "--format=json"}, "--format darf nur einmal"},
        {{"--output", "a.log", "--numeric", "--output", "b.log"}, "--output darf nur einmal"},
        {{"--count=1", "--count", "1"}, "--count darf nur einmal"},
        {{"--interval", "1", "--interval", "2"}, "--interval darf nur einmal"},
        {{"--resolve-wait", "0", "--resolve-wait", "0"}, "--resolve-wait darf nur einmal"},
    };
    for (const auto& c : cases) {
        const auto result = Parse(c.arguments);
        const auto* error = std::get_if<LogCommandError>(&result);
        ASSERT_NE(error, nullptr) << c.arguments.front();
        EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << error->message;
    }
}

TEST(LogCommandLine, ReadsFormatsEventsAndFilters) {
    const auto options = ParseOk({"--format", "json", "--events", "--no-present", "--pid", "812",
                                  "--pid=0", "--port", "443", "--state", "abhören", "--state=5"});
    EXPECT_EQ(options.format, LogFormat::Json);
    EXPECT_TRUE(options.events);
    EXPECT_TRUE(options.noPresent);
    EXPECT_EQ(options.filter.pids, (std::vector<std::uint32_t>{812, 0}));
    EXPECT_EQ(options.filter.ports, (std::vector<std::uint16_t>{443}));
    EXPECT_EQ(options.filter.states,
              (std::vector<std::uint32_t>{kTcpStateListen, kTcpStateEstablished}));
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
    EXPECT_EQ(ParseTcpState("geschlossen"), kTcpStateClosed);
    EXPECT_EQ(ParseTcpState("letzte_bestätigung"), kTcpStateLastAck);
}

TEST(LogCommandLine, UsageNamesEveryOption) {
    const std::string usage = LogCommandUsage();
    for (const char* option :
         {"--interval", "--count", "--numeric", "--established", "--no-udp", "--resolve-wait",
          "--output", "--replace", "--stats", "--help", "--version", "--format", "--events",
          "--no-present", "--by-process", "--pid", "--port", "--state"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(usage.back(), '\n');
}

// An 80-column console wraps a line of 80 characters before its line break, so every line
// stays within 79; umlauts count as one character each.
TEST(LogCommandLine, UsageFitsAnEightyColumnConsole) {
    const std::string usage = LogCommandUsage();
    std::string_view rest = usage;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        EXPECT_LE(CharacterCount(line), 79U) << line;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

}  // namespace
}  // namespace konnexa
