/*
 * Tests FormatCount and FormatUnsignedCount. Both write integers with a dot between each group of
 * three digits, counted from the right; negatives get a leading minus.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/format_count.h"

namespace konnexa {
namespace {

TEST(FormatCount, GroupsDigitsByThreeWithDots) {
    const struct {
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {123, "123"},
        {999, "999"},
        {1000, "1.000"},
        {1234, "1.234"},
        {123456, "123.456"},
        {1234567, "1.234.567"},
        {1234567890, "1.234.567.890"},
        {4294967295, "4.294.967.295"},
        {std::numeric_limits<std::int64_t>::max(), "9.223.372.036.854.775.807"},
        {-1234, "-1.234"},
        {-123, "-123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCount(c.value), c.expected) << "value " << c.value;
    }
}

// The unsigned form is needed for values above the signed maximum, up to
// 18.446.744.073.709.551.615, which no std::int64_t can hold.
TEST(FormatUnsignedCount, GroupsEveryUnsignedValueWhole) {
    EXPECT_EQ(FormatUnsignedCount(0), "0");
    EXPECT_EQ(FormatUnsignedCount(10'000'000'000u), "10.000.000.000");
    EXPECT_EQ(FormatUnsignedCount(std::numeric_limits<std::uint64_t>::max()),
              "18.446.744.073.709.551.615");
}

}  // namespace
}  // namespace konnexa
