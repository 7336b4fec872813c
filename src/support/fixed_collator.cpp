#include "support/fixed_collator.h"

#include <vector>

namespace konnexa {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the UTF-8 character at text[pos] and moves pos past it; a malformed sequence gives
// the replacement character and moves one byte on.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80U) {
        ++pos;
        return lead;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        codePoint = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        codePoint = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        codePoint = lead & 0x07U;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0U) != 0x80U) {
            ++pos;
            return kReplacement;
        }
        codePoint = (codePoint << 6U) | (next & 0x3FU);
    }
    pos += length;
    return codePoint;
}

// The small letter of a capital of the scripts a host or program name is likely to use.
char32_t FoldCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    const bool evenCapitals = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenCapitals && c % 2 == 0) || (oddCapitals && c % 2 == 1)) {
        return c + 1;
    }
    return c;
}

// Weights of the classes in their order; every weight is above 0, which ends the first level
// of a case-sensitive key.
char32_t PrimaryWeight(char32_t folded) {
    if (folded == U' ') {
        return 1;
    }
    if (folded >= U'0' && folded <= U'9') {
        return 0x200 + folded;
    }
    if (folded >= U'a' && folded <= U'z') {
        return 0x300 + folded;
    }
    if (folded < 0x80) {
        return 0x100 + folded;
    }
    return 0x400 + folded;
}

class FixedKeys : public CollationKeys {
public:
    explicit FixedKeys(std::vector<std::u32string> keys) : keys_(std::move(keys)) {}

    int Compare(std::size_t a, std::size_t b) const override { return keys_[a].compare(keys_[b]); }

private:
    std::vector<std::u32string> keys_;
};

}  // namespace

std::u32string FixedCollator::SortKey(std::string_view text) const {
    std::u32string key;
    std::u32string caseLevel;
    key.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = NextCodePoint(text, pos);
        const char32_t folded = FoldCase(c);
        key.push_back(PrimaryWeight(folded));
        if (!ignoreCase_) {
            // Small letters before capitals, as in the usual locales.
            caseLevel.push_back(folded == c ? 1 : 2);
        }
    }
    if (!ignoreCase_) {
        key.push_back(0);
        key += caseLevel;
    }
    return key;
}

int FixedCollator::Compare(std::string_view a, std::string_view b) const {
    return SortKey(a).compare(SortKey(b));
}

std::unique_ptr<CollationKeys> FixedCollator::MakeKeys(std::span<const std::string> texts) const {
    std::vector<std::u32string> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) {
        keys.push_back(SortKey(text));
    }
    return std::make_unique<FixedKeys>(std::move(keys));
}

}  // namespace konnexa
