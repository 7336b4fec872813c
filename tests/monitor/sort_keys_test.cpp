/*
 * Tests PadDottedNumbers and ColumnSortKey, which pad text so that a plain text comparison sorts
 * addresses and ports by number. PadDottedNumbers right-aligns each dot-separated piece in three
 * places. ColumnSortKey splits the text at its first colon, pads the part before it that way, and
 * right-aligns the part after it in five places.
 */
#include <gtest/gtest.h>

#include "monitor/sort_keys.h"

namespace konnexa {
namespace {

// A piece longer than three is left as it is, as "abcd" and "example" show. An empty piece between
// dots becomes three blanks.
TEST(PadDottedNumbers, RightAlignsEveryPieceInThreePlaces) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"10.0.0.138", " 10.  0.  0.138"},
        {"127.0.0.1", "127.  0.  0.  1"},
        {"", ""},
        {"1.", "  1."},
        {".5", "   .  5"},
        {"1..2", "  1.   .  2"},
        {"7", "  7"},
        {"*", "  *"},
        {"abcd", "abcd"},
        {"my.pc.example", " my. pc.example"},
        // Widths count characters: one letter of two bytes still gets two blanks.
        {"Ö", "  Ö"},
        {"ÄÖ.x", " ÄÖ.  x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadDottedNumbers(c.text), c.expected) << "text \"" << c.text << '"';
    }
}

// Text without a colon is taken as the port part with an empty address, so "80" becomes ":   80".
// Text ending in a colon gets five blanks for its empty port.
TEST(ColumnSortKey, PadsTheAddressAndRightAlignsThePortInFivePlaces) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"80", ":   80"},
        {"443", ":  443"},
        {"65535", ":65535"},
        {"http", ": http"},
        {"https", ":https"},
        {"*:*", "  *:    *"},
        {"10.0.0.138:80", " 10.  0.  0.138:   80"},
        {"0.0.0.0:0", "  0.  0.  0.  0:    0"},
        {"", ":     "},
        {"HERGESTELLT", ":HERGESTELLT"},
        {"ABHÖREN", ":ABHÖREN"},
        {"Ö", ":    Ö"},
        // Only the first colon splits.
        {"a:b:c", "  a:  b:c"},
        {"host:", "host:     "},
        {"1234 /usr/bin/prog", ":1234 /usr/bin/prog"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnSortKey(c.text), c.expected) << "text \"" << c.text << '"';
    }
}

}  // namespace
}  // namespace konnexa
