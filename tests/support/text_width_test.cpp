#include <gtest/gtest.h>

#include "support/text_width.h"

namespace konnexa {
namespace {

TEST(TextWidth, CountsCharactersNotBytes) {
    EXPECT_EQ(CharacterCount(""), 0U);
    EXPECT_EQ(CharacterCount("HERGESTELLT"), 11U);
    EXPECT_EQ(CharacterCount("ABHÖREN"), 7U);
    EXPECT_EQ(CharacterCount("für €"), 5U);
    // A stray continuation byte belongs to no character; a stray lead byte is one.
    EXPECT_EQ(CharacterCount("a\x80"), 1U);
    EXPECT_EQ(CharacterCount("a\xC3"), 2U);
}

TEST(TextWidth, PadsOnTheLeftUpToTheWidth) {
    EXPECT_EQ(PadLeft("80", 5), "   80");
    EXPECT_EQ(PadLeft("", 3), "   ");
    EXPECT_EQ(PadLeft("Ö", 3), "  Ö");
    EXPECT_EQ(PadLeft("65535", 5), "65535");
    EXPECT_EQ(PadLeft("ABHÖREN", 5), "ABHÖREN");
}

}  // namespace
}  // namespace konnexa
