/*
 * Checks that VersionText keeps the asked number of dot-separated parts, giving one part for
 * counts below 1 and four for counts above 4.
 */
#include <gtest/gtest.h>

#include "support/version.h"

namespace konnexa {
namespace {

TEST(VersionText, CutsTheVersionToThePartCount) {
    const struct {
        int parts;
        const char* expected;
    } cases[] = {
        {2, "1.0"}, {3, "1.0.0"}, {4, "1.0.0.0"}, {1, "1"}, {0, "1"}, {-5, "1"}, {9, "1.0.0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionText(c.parts), c.expected) << "parts " << c.parts;
    }
}

}  // namespace
}  // namespace konnexa
