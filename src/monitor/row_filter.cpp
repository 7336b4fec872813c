#include "monitor/row_filter.h"

#include <cstdint>
#include <cstring>

namespace konnexa {
namespace {

constexpr unsigned char kLatin1Lead = 0xC3;  // lead byte of U+00C0 ... U+00FF in UTF-8

// The folded byte at i, which depends on the byte before it for the two-byte letters.
unsigned char FoldedAt(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 'A' && byte <= 'Z') {
        return static_cast<unsigned char>(byte + ('a' - 'A'));
    }
    // U+00C0 ... U+00DE are capitals whose small letter lies 0x20 above, except U+00D7 (×).
    if (i > 0 && static_cast<unsigned char>(text[i - 1]) == kLatin1Lead && byte >= 0x80 &&
        byte <= 0x9E && byte != 0x97) {
        return static_cast<unsigned char>(byte + 0x20);
    }
    return byte;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// Eight bytes of plain ASCII with A to Z in lower case, all at once: a byte's top bit is set in
// the mask where the byte lies in A to Z, and moved down to 0x20 it makes the small letter.
std::uint64_t FoldedAscii(std::uint64_t bytes) {
    const std::uint64_t fromA = bytes + kEveryByte * (0x80 - 'A');
    const std::uint64_t pastZ = bytes + kEveryByte * (0x80 - 'Z' - 1);
    const std::uint64_t capitals = (fromA ^ pastZ) & kEveryByte * 0x80;
    return bytes | (capitals >> 2);
}

}  // namespace

void AppendFolded(std::string& out, std::string_view utf8) {
    const std::size_t start = out.size();
    out.append(utf8);
    char* const folded = out.data() + start;
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    // The long lists are folded whole, once per change of the list: plain ASCII (most of
    // every row) goes eight bytes at a time.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, folded + i, sizeof bytes);
        if ((bytes & kEveryByte * 0x80) != 0) {
            break;
        }
        bytes = FoldedAscii(bytes);
        std::memcpy(folded + i, &bytes, sizeof bytes);
    }
    for (; i < size; ++i) {
        folded[i] = static_cast<char>(FoldedAt(utf8, i));
    }
}

std::string FoldCase(std::string_view utf8) {
    std::string folded;
    AppendFolded(folded, utf8);
    return folded;
}

namespace {

// Whether only the byte itself folds to b: true for all but the small letters that a capital
// folds to (a to z, and the second bytes of à ... þ but ÷).
bool OnlyItselfFoldsTo(unsigned char b) {
    const bool smallAscii = b >= 'a' && b <= 'z';
    const bool smallLatin1 = b >= 0xA0 && b <= 0xBE && b != 0xB7;
    return !smallAscii && !smallLatin1;
}

// Whether the folded needle stands in text at start, its first byte already compared.
bool RestMatchesAt(std::string_view text, std::size_t start, std::string_view foldedNeedle) {
    for (std::size_t matched = 1; matched < foldedNeedle.size(); ++matched) {
        if (FoldedAt(text, start + matched) != static_cast<unsigned char>(foldedNeedle[matched])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ContainsFolded(std::string_view text, std::string_view foldedNeedle) {
    if (foldedNeedle.empty()) {
        return true;
    }
    if (foldedNeedle.size() > text.size()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(foldedNeedle[0]);
    const std::size_t lastStart = text.size() - foldedNeedle.size();
    const bool letter = first >= 'a' && first <= 'z';
    if (letter || OnlyItselfFoldsTo(first)) {
        // Only the byte itself, or a letter and its capital, fold to the first byte: the places
        // to compare are found by the library's byte search, without folding a byte.
        const char one = static_cast<char>(first);
        const char other = letter ? static_cast<char>(first - ('a' - 'A')) : one;
        const char* const begin = text.data();
        const char* const end = begin + lastStart + 1;
        const auto next = [end](const char* from, char byte) {
            return static_cast<const char*>(
                std::memchr(from, byte, static_cast<std::size_t>(end - from)));
        };
        const char* nextOne = next(begin, one);
        const char* nextOther = other == one ? nullptr : next(begin, other);
        while (nextOne != nullptr || nextOther != nullptr) {
            const bool takeOne =
                nextOther == nullptr || (nextOne != nullptr && nextOne < nextOther);
            const char* const at = takeOne ? nextOne : nextOther;
            if (RestMatchesAt(text, static_cast<std::size_t>(at - begin), foldedNeedle)) {
                return true;
            }
            if (takeOne) {
                nextOne = next(at + 1, one);
            } else {
                nextOther = next(at + 1, other);
            }
        }
        return false;
    }
    for (std::size_t start = 0; start <= lastStart; ++start) {
        if (FoldedAt(text, start) == first && RestMatchesAt(text, start, foldedNeedle)) {
            return true;
        }
    }
    return false;
}

void RowFilter::SetText(std::string_view text) {
    text_ = std::string(text);
    folded_ = FoldCase(text);
}

bool RowFilter::Narrows(std::string_view earlier) const {
    return folded_.find(FoldCase(earlier)) != std::string::npos;
}

bool RowFilter::Matches(const ReportRow& row) const {
    if (folded_.empty() || ContainsFolded(row.caption, folded_)) {
        return true;
    }
    for (const std::string& subItem : row.subItems) {
        if (ContainsFolded(subItem, folded_)) {
            return true;
        }
    }
    return false;
}

}  // namespace konnexa
