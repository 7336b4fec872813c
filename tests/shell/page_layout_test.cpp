#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/report_list.h"
#include "shell/page_layout.h"
#include "shell/statistics_columns.h"

namespace konnexa {
namespace {

TEST(PageLayout, LengthsScaleToTheDesktopsDpiRoundedToTheNearestPixel) {
    struct Case {
        int pixels;
        int dpi;
        int scaled;
    };
    const Case cases[] = {
        {385, 96, 385}, {385, 120, 481}, {100, 144, 150}, {1, 144, 2},
        {3, 120, 4},    {-1, 144, -2},   {0, 192, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaledLength(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
    }
}

// A statistics list needs its caption column, the value columns it shows and its frame; the
// IPv6 columns count only while they are shown.
TEST(PageLayout, StatisticsListWidthCountsTheShownValueColumns) {
    ReportList ip(IpStatisticsColumns());
    ReportList icmp(IcmpStatisticsColumns());
    EXPECT_EQ(StatisticsListWidth(ip, 180, 4), 180 + 100 + 4);
    EXPECT_EQ(StatisticsListWidth(icmp, 180, 4), 180 + 2 * 100 + 4);
    // At a larger dpi the value columns grow; what the window measured is taken as it is.
    EXPECT_EQ(StatisticsListWidth(icmp, 270, 6, 144), 270 + 2 * 150 + 6);

    ShowIpv6Columns(ip, true);
    ShowIpv6Columns(icmp, true);
    EXPECT_EQ(StatisticsListWidth(ip, 180, 4), 180 + 2 * 100 + 4);
    EXPECT_EQ(StatisticsListWidth(icmp, 180, 4), 180 + 4 * 100 + 4);

    const ReportList captionOnly({{.caption = "TCP"}});
    EXPECT_EQ(StatisticsListWidth(captionOnly, 90, 2), 92);
}

TEST(PageLayout, StatisticsHalvesGrowOnlyWhereAListNeedsMore) {
    struct Case {
        const char* name;
        std::vector<int> left;
        std::vector<int> right;
        int dpi;
        StatisticsHalves halves;
    };
    const Case cases[] = {
        {"no lists measured", {}, {}, 96, {385, 397}},
        {"all lists fit", {300, 385}, {397, 200, 10}, 96, {385, 397}},
        {"a left list needs more", {300, 452}, {200}, 96, {452, 397}},
        {"a right list needs more", {100}, {200, 431, 420}, 96, {385, 431}},
        {"designed widths scale", {400}, {400}, 120, {481, 496}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatisticsHalfWidths(c.left, c.right, c.dpi), c.halves) << c.name;
    }
}

// The field keeps its right edge beside the button; a label wider than designed pushes its left
// edge to the right.
TEST(PageLayout, LogFileFieldStartsAfterItsLabel) {
    struct Case {
        int labelRight;
        int dpi;
        WindowRect place;
    };
    const Case cases[] = {
        {200, 96, {260, 189, 326, 21}},  {252, 96, {260, 189, 326, 21}},
        {253, 96, {261, 189, 325, 21}},  {300, 96, {308, 189, 278, 21}},
        {300, 144, {390, 284, 489, 32}}, {400, 144, {412, 284, 467, 32}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogFileEditPlace(c.labelRight, c.dpi), c.place)
            << c.labelRight << " at " << c.dpi;
    }
}

}  // namespace
}  // namespace konnexa
