// konnexa-log's command line: any arguments give usable options or a message.
//
// Input: the arguments, separated by zero bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/log_command_options.h"
#include "fuzz_check.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> arguments;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The input is split on zero bytes; for example "a\0\0b" gives "a", "" and "b", and a trailing
    // zero byte adds no empty argument.
    while (!input.empty()) {
        // find returns npos when no zero byte is left, and min turns that into the end of the
        // input.
        const std::size_t end = std::min(input.find('\0'), input.size());
        arguments.push_back(input.substr(0, end));
        // min keeps the removal within the input when no separator follows the last argument.
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    const auto result = ParseLogCommandLine(arguments);
    // A refused command line has no options to check, only its message.
    if (const auto* error = std::get_if<LogCommandError>(&result)) {
        FuzzCheck(!error->message.empty(), "a refused command line says why");
        return 0;
    }
    const auto& options = std::get<LogCommandOptions>(result);
    // isfinite is needed as well, because infinity passes the >= 0.1 test.
    FuzzCheck(std::isfinite(options.intervalSeconds) && options.intervalSeconds >= 0.1,
              "the interval is at least 0.1 seconds");
    FuzzCheck(options.count >= 0, "the count is not negative");
    FuzzCheck(std::isfinite(options.resolveWaitSeconds) && options.resolveWaitSeconds >= 0,
              "the wait is not negative");
    FuzzCheck(!options.replace || !options.outputFile.empty(), "--replace only with --output");
    FuzzCheck(!options.noPresent || options.events, "--no-present only with --events");
    // MIB TCP states are numbered 1 to 12, so 0 or 13 would be an unknown state.
    for (const std::uint32_t state : options.filter.states) {
        FuzzCheck(state >= 1 && state <= 12, "a selected state is a TCP state");
    }
    return 0;
}
