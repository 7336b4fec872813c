// The adapters' traffic over time from their 32-bit byte counters: rates per adapter and in
// sum, counters that wrap or go back, adapters that come and go, pauses, and the fixed ring.

#include <gtest/gtest.h>

#include <vector>

#include "monitor/throughput_history.h"

namespace konnexa {
namespace {

MibIfRow Adapter(std::uint32_t index, std::uint32_t in, std::uint32_t out) {
    MibIfRow row;
    row.dwIndex = index;
    row.dwInOctets = in;
    row.dwOutOctets = out;
    return row;
}

TEST(ThroughputHistory, RatesOfEachAdapterAndOfAllTogether) {
    ThroughputHistory history;
    history.Take(std::vector{Adapter(1, 1000, 500), Adapter(2, 0, 0)}, 10'000);
    EXPECT_FALSE(history.Current()) << "one reading gives no rate";
    EXPECT_EQ(history.Total().Size(), 0u);

    history.Take(std::vector{Adapter(1, 3000, 1500), Adapter(2, 500, 0)}, 12'000);
    ASSERT_TRUE(history.Current());
    EXPECT_DOUBLE_EQ(history.Current()->receivedPerSecond, 1250.0);  // (2000 + 500) / 2 s
    EXPECT_DOUBLE_EQ(history.Current()->sentPerSecond, 500.0);
    EXPECT_EQ(history.Current()->takenAt, 12'000);
    ASSERT_NE(history.Adapter(2), nullptr);
    EXPECT_DOUBLE_EQ(history.Adapter(2)->Latest()->receivedPerSecond, 250.0);
    EXPECT_EQ(history.Adapter(3), nullptr);
}

TEST(ThroughputHistory, NeitherAWrapNorAResetNorAGoneAdapterMakesASpike) {
    const struct {
        const char* name;
        std::uint32_t first;  // adapter 1's counter at the first reading
        std::vector<MibIfRow> second;
        double received;  // all adapters, per second
    } cases[] = {
        // 0xFFFFFF00 + 0x200 wraps to 0x100: 512 bytes grew, not four billion less.
        {"wrap", 0xFFFFFF00, {Adapter(1, 0x100, 0), Adapter(2, 100, 0)}, 512 + 100},
        // The counter went back from the middle of its range: the adapter was reset; it starts
        // afresh and adds nothing.
        {"reset", 0x90000000, {Adapter(1, 5, 0), Adapter(2, 100, 0)}, 100},
        {"reset near zero", 50'000, {Adapter(1, 5, 0), Adapter(2, 100, 0)}, 100},
        // Adapter 1 is gone: the sum is adapter 2's alone.
        {"gone", 0xFFFFFF00, {Adapter(2, 100, 0)}, 100},
        // A new adapter with large counters adds nothing at its first reading.
        {"new",
         0xFFFFFF00,
         {Adapter(1, 0xFFFFFF00, 0), Adapter(2, 100, 0), Adapter(7, 0x7FFFFFFF, 9)},
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThroughputHistory history;
        history.Take(std::vector{Adapter(1, c.first, 0), Adapter(2, 0, 0)}, 0);
        history.Take(c.second, 1000);
        ASSERT_TRUE(history.Current());
        EXPECT_DOUBLE_EQ(history.Current()->receivedPerSecond, c.received);
    }

    ThroughputHistory history;
    history.Take(std::vector{Adapter(1, 0, 0)}, 0);
    history.Take(std::vector{Adapter(2, 0, 0)}, 1000);
    EXPECT_EQ(history.Adapter(1), nullptr) << "a gone adapter takes its history with it";
}

TEST(ThroughputHistory, APauseOrALongGapStartsAfresh) {
    ThroughputHistory history;
    history.Take(std::vector{Adapter(1, 0, 0)}, 0);
    history.Take(std::vector{Adapter(1, 1000, 0)}, 1000);
    ASSERT_TRUE(history.Current());

    history.Pause();
    EXPECT_FALSE(history.Current());
    history.Take(std::vector{Adapter(1, 900'000, 0)}, 2000);
    EXPECT_FALSE(history.Current()) << "the reading after a pause only starts afresh";
    history.Take(std::vector{Adapter(1, 901'000, 0)}, 3000);
    ASSERT_TRUE(history.Current());
    EXPECT_DOUBLE_EQ(history.Current()->receivedPerSecond, 1000.0);

    // The machine slept: a minute between two readings is no rate.
    history.Take(std::vector{Adapter(1, 1'000'000, 0)}, 63'000);
    EXPECT_FALSE(history.Current());
    EXPECT_EQ(history.Total().Size(), 2u);
}

TEST(ThroughputRing, KeepsTheLatestFiveMinutesInAFixedRing) {
    ThroughputRing ring;
    EXPECT_EQ(ring.Latest(), nullptr);
    for (int second = 0; second < 1000; ++second) {
        ring.Add({second * 1000, static_cast<double>(second), 0});
    }
    EXPECT_EQ(ring.Size(), ThroughputRing::kCapacity);
    const std::vector<ThroughputSample> samples = ring.Samples();
    ASSERT_EQ(samples.size(), ThroughputRing::kCapacity);
    EXPECT_EQ(samples.front().takenAt, (1000 - 300) * 1000);
    EXPECT_EQ(samples.back().takenAt, 999'000);
    EXPECT_EQ(ring.Latest()->takenAt, 999'000);
    static_assert(sizeof(ThroughputRing) < 300 * sizeof(ThroughputSample) + 64,
                  "the ring holds its samples in place");
}

}  // namespace
}  // namespace konnexa
