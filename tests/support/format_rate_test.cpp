// Data rates in German text with a fitting unit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/format_rate.h"

namespace konnexa {
namespace {

// The unit is chosen after rounding, so 999.7 becomes 1000 B and is shown as "1,0 kB/s". Units
// step by 1000 with a decimal comma: one decimal below 10 and none from 10 up (9960 gives "10
// kB/s"). TB is the largest unit, so 2.5e15 gives "2.500 TB/s" with a grouping dot. Negative, NaN
// and infinite rates show as "0 B/s".
TEST(FormatRate, PicksTheUnitAfterRoundingAndWritesGermanNumbers) {
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {0, "0 B/s"},
        {0.4, "0 B/s"},
        {850, "850 B/s"},
        {999.4, "999 B/s"},
        {999.7, "1,0 kB/s"},
        {1234, "1,2 kB/s"},
        {9949, "9,9 kB/s"},
        {9960, "10 kB/s"},
        {80'000, "80 kB/s"},
        {999'600, "1,0 MB/s"},
        {1'200'000, "1,2 MB/s"},
        {850'000'000, "850 MB/s"},
        {3'400'000'000, "3,4 GB/s"},
        {2.5e15, "2.500 TB/s"},
        {-5, "0 B/s"},
        {std::numeric_limits<double>::quiet_NaN(), "0 B/s"},
        {std::numeric_limits<double>::infinity(), "0 B/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRate(c.rate), c.text) << c.rate;
    }
}

// Byte amounts follow the same rounding and unit steps, so 12.345e15 bytes also stays in TB and is
// grouped.
TEST(FormatByteAmount, UsesTheRatesUnitsWithoutTheSecond) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {850, "850 B"},
        {1234, "1,2 kB"},
        {80'000, "80 kB"},
        {1'200'000, "1,2 MB"},
        {3'400'000'000, "3,4 GB"},
        {12'345'000'000'000'000, "12.345 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteAmount(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace konnexa
