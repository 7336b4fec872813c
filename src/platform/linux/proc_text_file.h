#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace konnexa {

// Reads a whole /proc or /sys file (they report no size) into text; 0, or the errno of the
// failed open or read.
int ReadProcTextFile(const std::string& path, std::string& text);

// The lines of a text, without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text);

// The fields of a line split at blanks and tabs, empty fields dropped.
std::vector<std::string_view> SplitBlanks(std::string_view line);

// A whole field as a number of the given type in the given base; nothing for an empty field,
// any other character, or a value the type cannot hold.
template <typename Number>
std::optional<Number> ParseWholeNumber(std::string_view field, int base = 10) {
    Number value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value, base);
    if (field.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// A whole field as an unsigned number in the given base; nothing for anything else.
inline std::optional<std::uint64_t> ParseUnsigned(std::string_view field, int base = 10) {
    return ParseWholeNumber<std::uint64_t>(field, base);
}

// A whole field as a signed decimal number; nothing for anything else.
inline std::optional<std::int64_t> ParseSigned(std::string_view field) {
    return ParseWholeNumber<std::int64_t>(field);
}

}  // namespace konnexa
