#include <gtest/gtest.h>

#include <string_view>
#include <variant>
#include <vector>

#include "cli/log_command_options.h"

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
        {{"--frobnicate"}, "Unbekannte Option"},
        {{"datei.txt"}, "Unbekannte Option"},
    };
    for (const auto& c : cases) {
        const auto result = Parse(c.arguments);
        const auto* error = std::get_if<LogCommandError>(&result);
        ASSERT_NE(error, nullptr) << c.arguments.front();
        EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << error->message;
    }
}

TEST(LogCommandLine, UsageNamesEveryOption) {
    const std::string usage = LogCommandUsage();
    for (const char* option :
         {"--interval", "--count", "--numeric", "--established", "--no-udp", "--resolve-wait",
          "--output", "--replace", "--stats", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace konnexa
