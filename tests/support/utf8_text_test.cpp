#include <gtest/gtest.h>

#include <string>

#include "support/utf8_text.h"

namespace konnexa {
namespace {

TEST(Utf8Text, CountsCharactersNotBytes) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"TCP", 3},
        {"ABHÖREN", 7},
        {"LETZTE_BESTÄTIGUNG", 18},
        {"\xE2\x82\xAC", 1},      // one three-byte character
        {"\xF0\x9F\x98\x80", 1},  // one four-byte character
        {"a\xFF"
         "b",
         3},              // a stray byte counts as one
        {"\xC3", 1},      // a sequence cut short
        {"\xE2\x82", 2},  // a sequence cut short: each byte alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterCount(c.text), c.count) << c.text;
    }
}

TEST(Utf8Text, PadsByCharactersAndNeverCuts) {
    std::string out;
    AppendPadded(out, "ABHÖREN", 10);
    EXPECT_EQ(out, "ABHÖREN   ");
    out.clear();
    AppendPadded(out, "long text", 4);
    EXPECT_EQ(out, "long text");
    out = "x";
    AppendPadded(out, "", 3);
    EXPECT_EQ(out, "x   ");
}

TEST(Utf8Text, DisplaySafeTextReplacesControlsAndBrokenSequences) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"host.example", "host.example"},
        {"münchen.example", "münchen.example"},
        {"evil\r\nline", "evil??line"},
        {std::string("nul\0x", 5), "nul?x"},
        {"tab\there\x1B[2J\x7F", "tab?here?[2J?"},
        {"c1\xC2\x9B"
         "31m",
         "c1?31m"},                                // U+009B, the one-byte CSI
        {"sep\xE2\x80\xA8", "sep?"},               // U+2028 line separator
        {"bad\xFF\xFE", "bad??"},                  // bytes that never occur in UTF-8
        {"over\xC0\xAF", "over??"},                // overlong "/"
        {"sur\xED\xA0\x80", "sur???"},             // an encoded surrogate
        {"cut\xE2\x82", "cut??"},                  // a sequence cut short at the end
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four bytes, well formed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplaySafeText(c.in), c.out);
    }
}

TEST(PadLeft, PadsOnTheLeftUpToTheWidthInCharacters) {
    EXPECT_EQ(PadLeft("80", 5), "   80");
    EXPECT_EQ(PadLeft("", 3), "   ");
    EXPECT_EQ(PadLeft("Ö", 3), "  Ö");
    EXPECT_EQ(PadLeft("65535", 5), "65535");
    EXPECT_EQ(PadLeft("ABHÖREN", 5), "ABHÖREN");
}

TEST(Windows1252, EachCharacterBecomesOneByteOrAQuestionMark) {
    const struct {
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"TCP 0.0.0.0\r\n", "TCP 0.0.0.0\r\n"},
        {"ABHÖREN", "ABH\xD6REN"},
        {"LETZTE_BESTÄTIGUNG", "LETZTE_BEST\xC4TIGUNG"},
        {"Übertragungsrate ungültig ß",
         "\xDC"
         "bertragungsrate ung\xFCltig \xDF"},
        {"€ ‚ „ … ™ Ÿ ž", "\x80 \x82 \x84 \x85 \x99 \x9F \x9E"},  // the code page's 0x80 to 0x9F
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                         // the ends of the Latin-1 range
        {"日本 Ā", "?? ?"},                                       // characters the code page lacks
        {"\xF0\x9F\x98\x80", "?"},  // one character outside the basic plane
        {"\xC2\x81", "?"},          // a C1 control the code page has no byte for
        {"bad\xFF", "bad?"},        // not UTF-8 at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
    }
    // Fixed columns count bytes in the file as they count characters in the program.
    EXPECT_EQ(Utf8ToWindows1252("ABHÖREN").size(), CharacterCount("ABHÖREN"));
}

TEST(Windows1252, ReadsBackAsUtf8) {
    std::string every;
    for (int byte = 1; byte < 256; ++byte) {
        every.push_back(static_cast<char>(byte));
    }
    const std::string text = Windows1252ToUtf8(every);
    // Every byte but the five unassigned ones comes back unchanged.
    const std::string back = Utf8ToWindows1252(text);
    ASSERT_EQ(back.size(), every.size());
    for (int byte = 1; byte < 256; ++byte) {
        const bool unassigned =
            byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(back[byte - 1], unassigned ? '?' : every[byte - 1]) << byte;
    }
    EXPECT_EQ(Windows1252ToUtf8("ABH\xD6REN \x80"), "ABHÖREN €");
}

}  // namespace
}  // namespace konnexa
