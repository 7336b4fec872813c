#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace konnexa {

// A program, as the usage counts know it: the full path of its executable (its file name where
// the path cannot be read), so that a program that is started again keeps its totals. Two keys
// stand for what has no program: neither can be a path or a file name.
inline constexpr std::string_view kUsageProgramSystem = "<system>";
inline constexpr std::string_view kUsageProgramUnassigned = "<unassigned>";

// The TCP payload one program moved since the usage counting last handed its figures on.
// kUsageProgramSystem counts endpoints whose owner the system does not tell;
// kUsageProgramUnassigned counts connections that closed before their owner was seen.
struct UsageDelta {
    std::string program;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;

    friend bool operator==(const UsageDelta&, const UsageDelta&) = default;
};

}  // namespace konnexa
