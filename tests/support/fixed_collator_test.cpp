/*
 * Tests FixedCollator: its fixed order of character classes, its optional case folding for Latin,
 * Polish and Greek letters, and whether the keys built by MakeKeys order texts exactly as Compare
 * does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixed_collator.h"

namespace konnexa {
namespace {

// Reduces a comparison to -1, 0 or 1, so that keys and Compare are matched by sign alone, whatever
// their magnitudes.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(FixedCollator, OrdersBlankPunctuationDigitsLettersOthers) {
    const FixedCollator collator;
    // Each text sorts before the next.
    const std::vector<std::string> ordered = {
        "",  " ", "  443", " 80",   "*", ":", "0", "10.0.0.138", "9.1.1.1",
        "a", "B", "http",  "HTTPS", "z", "é", "ö", "Ω",
    };
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        EXPECT_LT(collator.Compare(ordered[i - 1], ordered[i]), 0)
            << '"' << ordered[i - 1] << "\" before \"" << ordered[i] << '"';
        EXPECT_GT(collator.Compare(ordered[i], ordered[i - 1]), 0);
    }
}

TEST(FixedCollator, IgnoresCaseWhenAsked) {
    const FixedCollator ignoring;
    EXPECT_EQ(ignoring.Compare("HERGESTELLT", "hergestellt"), 0);
    EXPECT_EQ(ignoring.Compare("ABHÖREN", "abhören"), 0);
    EXPECT_EQ(ignoring.Compare("ΩMEGA", "ωmega"), 0);
    EXPECT_EQ(ignoring.Compare("ŁÓDŹ", "łódź"), 0);

    // With folding off, a lower-case letter sorts before its upper-case form ("abc" < "ABC"), yet
    // "ABC" < "abd". Case therefore decides only between texts whose letters are otherwise equal.
    const FixedCollator exact(false);
    EXPECT_LT(exact.Compare("abc", "ABC"), 0);
    EXPECT_LT(exact.Compare("ABC", "abd"), 0);
    EXPECT_LT(exact.Compare("ab", "ABC"), 0);
    EXPECT_EQ(exact.Compare("Straße", "Straße"), 0);
}

TEST(FixedCollator, KeysAgreeWithTheComparison) {
    const FixedCollator collator;
    // The invalid UTF-8 texts ("\xFF\xFE" and a truncated "a\xC3") require keys and Compare to
    // agree on malformed bytes too.
    const std::vector<std::string> texts = {"UDP", "tcp", "  *:    *", ":   80", ":  443",
                                            "TCP", "",    "\xFF\xFE",  "a\xC3",  "a\xC3\xB6"};
    const auto keys = collator.MakeKeys(texts);
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = 0; b < texts.size(); ++b) {
            EXPECT_EQ(Sign(keys->Compare(a, b)), Sign(collator.Compare(texts[a], texts[b])))
                << a << " vs " << b;
        }
    }
    // "tcp" and "TCP" give equal keys because the default collator ignores case.
    EXPECT_EQ(keys->Compare(1, 5), 0);
    EXPECT_LT(keys->Compare(3, 4), 0);  // ":   80" before ":  443"
}

}  // namespace
}  // namespace konnexa
