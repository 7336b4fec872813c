/*
 * Turns cell texts into keys that sort by their numbers under plain string comparison, by
 * right-aligning each piece with PadLeft.
 */
#include "monitor/sort_keys.h"

#include "support/utf8_text.h"

namespace konnexa {

std::string PadDottedNumbers(std::string_view text) {
    std::string padded;
    padded.reserve(text.size() + 8);
    std::size_t dot = 0;
    while ((dot = text.find('.')) != std::string_view::npos) {
        // The piece before each dot is padded and the dot is kept.
        padded += PadLeft(text.substr(0, dot), 3);
        padded += '.';
        text.remove_prefix(dot + 1);
    }
    // Nothing follows a dot at the end, and an empty text stays empty.
    if (!text.empty()) {
        padded += PadLeft(text, 3);
    }
    return padded;
}

std::string ColumnSortKey(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view before =
        colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
    const std::string_view after = colon == std::string_view::npos ? text : text.substr(colon + 1);
    std::string key = PadDottedNumbers(before);
    key += ':';
    key += PadLeft(after, 5);
    return key;
}

}  // namespace konnexa
