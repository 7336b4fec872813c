// The UTF-8 helpers: any bytes are counted, padded and made safe to show.
//
// Input: one byte of width, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/utf8_text.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // One byte of width gives 0 to 255 characters; a width of 0 must leave the text unpadded.
    const std::size_t width = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::size_t count = CharacterCount(text);
    // Any text that is not empty counts at least one character, even when its bytes are not valid
    // UTF-8.
    FuzzCheck(count <= text.size() && (text.empty() || count > 0), "characters are bytes or fewer");

    const std::string padded = PadLeft(text, width);
    FuzzCheck(padded.ends_with(text), "padding keeps the text");
    // Width counts characters, not bytes: 3 characters at width 5 become 5, and 7 characters at
    // width 5 stay 7.
    FuzzCheck(CharacterCount(padded) == std::max(count, width), "padding fills the width");
    std::string appended = "x";
    AppendPadded(appended, text, width);
    // Unlike PadLeft, the text must follow the "x" directly, so any padding goes after it.
    FuzzCheck(appended.substr(1, text.size()) == text, "appending keeps the text");
    FuzzCheck(CharacterCount(appended) == 1 + std::max(count, width), "appending fills the width");

    const std::string safe = DisplaySafeText(text);
    // Each unsafe character becomes exactly one shown character, and a second pass must change
    // nothing.
    FuzzCheck(CharacterCount(safe) == count, "each character stays one character");
    FuzzCheck(DisplaySafeText(safe) == safe, "safe text stays as it is");
    for (const char c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        FuzzCheck(byte >= 0x20 && byte != 0x7F, "no control character is left");
    }
    return 0;
}
