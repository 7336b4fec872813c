#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace konnexa {

// Field fieldNumber (counted from 1) of a text whose fields are split by separator; the empty
// text when there is no such field. A field keeps at most 1023 characters.
std::string ExtractField(std::string_view text, char separator, std::uint8_t fieldNumber);

// Integer conversion of a whole text: leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X". Nothing when anything else is in the
// text or the value does not fit 32 bits.
std::optional<std::int32_t> ParseInt(std::string_view text);

// The integer in field fieldIndex (counted from 0) of a ";"-separated text, or defaultValue
// when that field is missing, empty or not a number. Indexes above 254 give the default.
std::int32_t ReadIntField(std::string_view text, int fieldIndex, std::int32_t defaultValue);

}  // namespace konnexa
