/*
 * Decodes UTF-8 one character at a time with strict well-formedness checks, and builds on that to
 * count characters, pad to column widths, make outside text displayable, and convert to and from
 * the Windows-1252 code page. DecodeCharacter is the common step: on any malformed start it
 * reports one byte taken, so every loop advances and each bad byte is handled on its own.
 */
#include "support/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace konnexa {
namespace {

// The defaults are what DecodeCharacter returns for a malformed start: one byte taken, not well
// formed.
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
    // Allowed range of the next continuation byte; only the first one is narrowed by the lead
    // byte.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // Leads C0 and C1 could only make overlong two-byte forms, and F5 upward would exceed
    // U+10FFFF, so they fall to the malformed case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        // After E0 the second byte must be at least A0, or the form is overlong below U+0800;
        // after ED at most 9F, which keeps out the surrogates.
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        // After F0 the second byte must be at least 90, or the form is overlong below U+10000;
        // after F4 at most 8F, which stops at U+10FFFF.
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is malformed and takes one byte.
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(i);
        if (next < low || next > high) {
            return {};
        }
        // Every continuation byte after the first may use the full 80 to BF range.
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {length, true, codePoint};
}

// The characters of Windows-1252 in the range 0x80 to 0x9F; 0 marks the five unassigned bytes.
// Every other byte is the character of the same number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, which is enough for every code point this file passes in: bytes up
// to 0xFF and the table's entries, all below 0x10000.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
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
        // A malformed start is replaced by one "?" and only its first byte is consumed, so a
        // cut-off three-byte sequence becomes three "?".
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

std::string Utf8ToWindows1252(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    while (!text.empty()) {
        const Character character = DecodeCharacter(text);
        text.remove_prefix(character.length);
        char32_t codePoint = character.wellFormed ? character.codePoint : U'?';
        // Code points below 0x80 and from 0xA0 to 0xFF are already the byte of the same number;
        // only the rest are searched in the table, so its zero entries can never match.
        if (codePoint >= 0x80 && (codePoint < 0xA0 || codePoint > 0xFF)) {
            // Above 0xFF, or a C1 control that the code page replaces by its own characters.
            const auto* found = std::find(std::begin(kWindows1252High), std::end(kWindows1252High),
                                          static_cast<char16_t>(codePoint));
            // The 0xFFFF bound matters because the search compares after a cast to char16_t:
            // without it U+1201A would match the table's 0x201A. A match at index i becomes byte
            // 0x80 + i; C1 controls match nothing and become "?".
            codePoint = codePoint <= 0xFFFF && found != std::end(kWindows1252High)
                            ? static_cast<char32_t>(0x80 + (found - std::begin(kWindows1252High)))
                            : U'?';
        }
        // Every value is now below 0x100, so each character yields exactly one byte.
        bytes.push_back(static_cast<char>(codePoint));
    }
    return bytes;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<std::uint8_t>(byte);
        char32_t codePoint = value;
        // Only bytes 0x80 to 0x9F go through the table; one input byte may become up to three
        // output bytes.
        if (value >= 0x80 && value < 0xA0) {
            const char16_t mapped = kWindows1252High[value - 0x80];
            codePoint = mapped != 0 ? mapped : U'?';
        }
        AppendUtf8(text, codePoint);
    }
    return text;
}

}  // namespace konnexa
