#pragma once

#include <cstdint>
#include <string>

namespace konnexa {

// A number with "." between groups of three digits, whatever the locale: 1234567 gives
// "1.234.567". A negative number keeps its sign in front of the grouped digits.
std::string FormatCount(std::int64_t value);

// The same grouping for an unsigned value, whole up to the largest 64-bit one.
std::string FormatUnsignedCount(std::uint64_t value);

}  // namespace konnexa
