/*
 * Counts the characters of UTF-8 text by skipping continuation bytes, and right-aligns text in a
 * width measured by that count.
 */
#include "support/text_width.h"

#include <algorithm>

namespace konnexa {

std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: "Ö", two bytes,
        // counts once.
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

std::string PadLeft(std::string_view text, std::size_t width) {
    const std::size_t count = CharacterCount(text);
    std::string padded;
    if (count < width) {
        padded.reserve(width - count + text.size());
        padded.append(width - count, ' ');
    }
    padded.append(text);
    return padded;
}

}  // namespace konnexa
