/*
 * Splits separator-delimited texts into fields and converts field texts to 32-bit integers.
 * ExtractField finds a field by skipping separators, ParseInt validates the whole text digit by
 * digit against a range limit, and ReadIntField joins the two for ";"-separated records, falling
 * back to a default on any failure.
 */
#include "support/text_fields.h"

namespace konnexa {

namespace {

constexpr std::size_t kMaxFieldLength = 1023;

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string ExtractField(std::string_view text, char separator, std::uint8_t fieldNumber) {
    std::size_t start = 0;
    // Skips fieldNumber minus one separators: for "a;b;c" and field 2, start lands after the first
    // ";" and the field is cut to "b" at the next one.
    for (int skipped = 1; skipped < fieldNumber; ++skipped) {
        const auto next = text.find(separator, start);
        if (next == std::string_view::npos) {
            return {};
        }
        start = next + 1;
    }
    // Field 0 gives the empty text, as does a field that would start at the very end, such as
    // field 2 of "a;".
    if (fieldNumber == 0 || start >= text.size()) {
        return {};
    }
    std::string_view field = text.substr(start);
    field = field.substr(0, field.find(separator));
    return std::string(field.substr(0, kMaxFieldLength));
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
    std::size_t i = 0;
    // Only blanks in front are skipped; a trailing blank fails the conversion, so "12 " gives
    // nothing.
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    // A lone "x" or "X" prefix also means hexadecimal, after any sign.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A text with no digits after its blanks, sign or prefix, such as "", "-" or "$", gives
    // nothing.
    if (i == text.size()) {
        return std::nullopt;
    }

    // Hexadecimal texts may use all 32 bits (FFFFFFFF reads as -1); decimal ones must fit the
    // signed range.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            return std::nullopt;
        }
        value = value * base + static_cast<unsigned>(digit);
        // Checking after every digit keeps value below 16 times the limit plus 15, so the 64-bit
        // arithmetic cannot overflow.
        if (value > limit) {
            return std::nullopt;
        }
    }

    auto bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Two's complement negation in unsigned arithmetic: "-2147483648" gives 0x80000000, which
        // stays 0x80000000 and reads as the smallest int32.
        bits = ~bits + 1u;
    }
    return static_cast<std::int32_t>(bits);
}

std::int32_t ReadIntField(std::string_view text, int fieldIndex, std::int32_t defaultValue) {
    // The field number must fit uint8_t after adding 1, so 254 is the highest index.
    if (fieldIndex < 0 || fieldIndex > 254) {
        return defaultValue;
    }
    const std::string field = ExtractField(text, ';', static_cast<std::uint8_t>(fieldIndex + 1));
    return ParseInt(field).value_or(defaultValue);
}

}  // namespace konnexa
