// The throughput graph as the windows draw it: scale, lines, breaks, texts, and the tray's
// tooltip.

#include <gtest/gtest.h>

#include <vector>

#include "shell/throughput_graph.h"

namespace konnexa {
namespace {

// The top is the smallest 1, 2 or 5 times a power of ten at or above the peak, never below 1000:
// 1001 goes to 2000, 5001 to 10000, and 0 or -3 stay at 1000.
TEST(ThroughputGraph, TheScaleTopIsTheNextOneTwoOrFiveStep) {
    const struct {
        double peak;
        double top;
    } cases[] = {{0, 1000},      {999, 1000},      {1000, 1000}, {1001, 2000}, {4500, 5000},
                 {5001, 10'000}, {12'000, 20'000}, {1.2e6, 2e6}, {9.9e8, 1e9}, {-3, 1000}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GraphScaleTop(c.peak), c.top) << c.peak;
    }
}

TEST(ThroughputGraph, LinesRunFromOldOnTheLeftToNowOnTheRightAndBreakAtPauses) {
    const std::int64_t now = 1'000'000;
    const std::vector<ThroughputSample> samples = {
        {now - 400'000, 9e9, 9e9},   // older than five minutes: left out, and not the peak
        {now - 300'000, 0, 0},       // the left edge
        {now - 299'000, 2000, 500},  // joined to the one before
        {now - 150'000, 1000, 0},    // after a pause: a part of its own
        {now, 500, 250},             // the right edge, again after a pause
    };
    // A width of 301 covers the last five minutes at one pixel per second, and a height of 101
    // gives y from 0 to 100. The received peak of 2000 sets the scale, so 1000 lands at y 50 and
    // 500 at y 75.
    const ThroughputGraphLayout layout = LayoutThroughputGraph(samples, now, 301, 101);

    ASSERT_EQ(layout.received.size(), 3u);
    ASSERT_EQ(layout.received[0].size(), 2u);
    EXPECT_EQ(layout.received[0][0], (GraphPoint{0, 100}));
    EXPECT_EQ(layout.received[0][1], (GraphPoint{1, 0})) << "the peak touches the top";
    EXPECT_EQ(layout.received[1], (std::vector<GraphPoint>{{150, 50}}));
    EXPECT_EQ(layout.received[2], (std::vector<GraphPoint>{{300, 75}}));
    EXPECT_EQ(layout.sent.size(), 3u);
    // Sent values share the received scale, so a sent 500 also lands at y 75.
    EXPECT_EQ(layout.sent[0][1], (GraphPoint{1, 75}));

    // The axis labels the scale's top, its half and zero, top first.
    ASSERT_EQ(layout.axis.size(), 3u);
    EXPECT_EQ(layout.axis[0].text, "2,0 kB/s");
    EXPECT_EQ(layout.axis[0].y, 0);
    EXPECT_EQ(layout.axis[1].text, "1,0 kB/s");
    EXPECT_EQ(layout.axis[1].y, 50);
    EXPECT_EQ(layout.axis[2].text, "0 B/s");
    EXPECT_EQ(layout.axis[2].y, 100);

    EXPECT_EQ(layout.receivedText, "Empfangen: 500 B/s, Spitze 2,0 kB/s");
    EXPECT_EQ(layout.sentText, "Gesendet: 250 B/s, Spitze 500 B/s");
}

TEST(ThroughputGraph, WithoutRecentSamplesTheCurrentRateIsZero) {
    const std::vector<ThroughputSample> samples = {{0, 5000, 5000}};
    // The only sample is 60 seconds old: it still sets the peak of 5000 but gives no current rate.
    const ThroughputGraphLayout late = LayoutThroughputGraph(samples, 60'000, 300, 100);
    EXPECT_EQ(late.receivedText, "Empfangen: 0 B/s, Spitze 5,0 kB/s");

    // With no samples and a zero size, the scale still falls back to its 1000 top.
    const ThroughputGraphLayout empty = LayoutThroughputGraph({}, 60'000, 0, 0);
    EXPECT_TRUE(empty.received.empty());
    EXPECT_EQ(empty.axis.front().text, "1,0 kB/s");
    EXPECT_EQ(empty.sentText, "Gesendet: 0 B/s, Spitze 0 B/s");
}

TEST(TrayToolTip, AddsBothRatesOnceThereAreSome) {
    EXPECT_EQ(TrayToolTip(std::nullopt), "Konnexa");
    // Rates use a decimal comma: 1,2 MB/s carries one decimal place while 80 kB/s carries none.
    EXPECT_EQ(TrayToolTip(ThroughputSample{0, 1'200'000, 80'000}),
              "Konnexa – empfangen 1,2 MB/s, gesendet 80 kB/s");
}

}  // namespace
}  // namespace konnexa
