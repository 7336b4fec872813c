#include "support/utf8_text.h"

#include <cstdint>

namespace konnexa {
namespace {

struct Character {
    std::size_t length = 1;  // bytes taken
    bool wellFormed = false;
    char32_t codePoint = 0;
};

// The character at the start of text (which is not empty), by the rules of well-formed UTF-8:
// no overlong forms, no surrogates, nothing above U+10FFFF.
Character DecodeCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return {1, true, lead};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(i);
        if (next < low || next > high) {
            return {};
        }
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {length, true, codePoint};
}

bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

}  // namespace

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        // Plain ASCII, by far the most common case, needs no decoding.
        const std::size_t length =
            static_cast<std::uint8_t>(text.front()) < 0x80 ? 1 : DecodeCharacter(text).length;
        text.remove_prefix(length);
        ++count;
    }
    return count;
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    out.append(text);
    const std::size_t count = CharacterCount(text);
    if (count < width) {
        out.append(width - count, ' ');
    }
}

std::string DisplaySafeText(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    while (!text.empty()) {
        const Character character = DecodeCharacter(text);
        if (character.wellFormed && !IsControl(character.codePoint)) {
            safe.append(text.substr(0, character.length));
        } else {
            safe.push_back('?');
        }
        text.remove_prefix(character.length);
    }
    return safe;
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
