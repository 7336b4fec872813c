/*
 * Checks two readers of separator-delimited text. ExtractField returns the one-based numbered
 * field as a string. ReadIntField parses the zero-based indexed field as an integer, or returns
 * the caller's default. Each table-driven case carries its inputs and expected value, so a failing
 * row reports its text and field.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/text_fields.h"

namespace konnexa {
namespace {

// Field numbers start at 1. Asking past the last field, for the empty field after a trailing ';'
// or between two, or for any field of empty text gives "".
TEST(ExtractField, SplitsAtTheSeparator) {
    const struct {
        const char* text;
        int number;
        const char* expected;
    } cases[] = {
        {"a;b;c", 1, "a"}, {"a;b;c", 2, "b"}, {"a;b;c", 3, "c"}, {"a;b;c", 4, ""},
        {"a;b;", 3, ""},   {"", 1, ""},       {";x", 1, ""},     {";x", 2, "x"},
        {"a;;c", 2, ""},   {"abc", 1, "abc"}, {"abc", 2, ""},
    };
    for (const auto& c : cases) {
        // The table holds plain ints, which the cast narrows to the eight-bit field number
        // ExtractField takes.
        EXPECT_EQ(ExtractField(c.text, ';', static_cast<std::uint8_t>(c.number)), c.expected)
            << "text '" << c.text << "' field " << c.number;
    }
}

// An overlong field is cut to 1023 characters rather than rejected, and the cut does not shift
// later fields: field 2 is still "y".
TEST(ExtractField, KeepsAtMost1023Characters) {
    const std::string longField(2000, 'x');
    EXPECT_EQ(ExtractField(longField + ";y", ';', 1), std::string(1023, 'x'));
    EXPECT_EQ(ExtractField(longField + ";y", ';', 2), "y");
}

// Indices start at 0 here. A sign, leading blanks, and hex written with "$", "x" or "0X" are
// accepted. Anything not wholly numeric or outside signed 32 bits gives the default: "$FFFFFFFF"
// is 4294967295, above 2147483647, so -1.
TEST(ReadIntField, ReadsNumbersAndFallsBackToTheDefault) {
    const struct {
        const char* text;
        int index;
        int expected;
    } cases[] = {
        {"10;20;30;", 0, 10},
        {"10;20;30;", 2, 30},
        {"10;20;30;", 3, -1},  // empty field after the last ";"
        {"10;20;30;", 7, -1},  // no such field
        {"", 0, -1},
        {"", 4, -1},
        {"10;;30", 1, -1},
        {"10;x;30", 1, -1},
        {"   12;", 0, 12},
        {"12 ;", 0, -1},  // a trailing blank is not a number
        {"-7;+8", 0, -7},
        {"-7;+8", 1, 8},
        {"$1F", 0, 31},
        {"x10", 0, 16},
        {"0X10", 0, 16},
        {"$", 0, -1},
        {"$FFFFFFFF", 0, -1},
        {"$1FFFFFFFF", 0, -1},
        {"2147483647", 0, 2147483647},
        {"2147483648", 0, -1},
        {"-2147483648", 0, -2147483647 - 1},
        {"-", 0, -1},
        {"10;20", 300, -1},  // index out of range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadIntField(c.text, c.index, -1), c.expected)
            << "text '" << c.text << "' index " << c.index;
    }
}

// The default is returned unchanged whether the field is not a number or does not exist.
TEST(ReadIntField, ReturnsTheGivenDefault) {
    EXPECT_EQ(ReadIntField("a;b", 0, 42), 42);
    EXPECT_EQ(ReadIntField("a;b", 5, 0), 0);
}

}  // namespace
}  // namespace konnexa
