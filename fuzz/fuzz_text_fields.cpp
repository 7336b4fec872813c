// The field helpers: any text gives a field without separators, and integers read back as
// they are written.
//
// Input: a separator byte, a field number byte, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/text_fields.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const char separator = static_cast<char>(data[0]);
    const std::uint8_t number = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string field = ExtractField(text, separator, number);
    FuzzCheck(field.size() <= 1023, "a field keeps at most 1023 characters");
    FuzzCheck(field.find(separator) == std::string::npos, "a field holds no separator");
    FuzzCheck(text.find(field) != std::string_view::npos, "a field is a part of the text");

    if (const auto value = ParseInt(text)) {
        FuzzCheck(ParseInt(std::to_string(*value)) == value, "a number reads back as written");
    }
    const std::int32_t fromField = ReadIntField(text, number, -7);
    FuzzCheck(fromField == -7 || ParseInt(ExtractField(text, ';', number + 1)) == fromField,
              "a field's integer is the field converted");
    return 0;
}
