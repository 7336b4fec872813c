#pragma once

#include <span>

#include "shell/window_bounds.h"

namespace konnexa {

class ReportList;

// The places and sizes that both windows give the statistics and options pages, in pixels at
// 96 dpi, and the rules that fit them to what only a window can measure: its texts, its frames
// and the desktop's dpi.

// A length of the 96-dpi design at dpi, rounded to the nearest pixel.
int ScaledLength(int pixels, int dpi);

// The statistics page: a left half (interfaces above IP) beside a right half whose upper part
// holds the TCP list above the UDP list, with the ICMP list below it. The interface and TCP
// lists are as high as each other; the parts are parted by dividers that the person can move.
inline constexpr int kStatisticsLeftWidth = 385;
inline constexpr int kStatisticsRightWidth = 397;
inline constexpr int kStatisticsTopListHeight = 172;
inline constexpr int kStatisticsRightTopHeight = 305;
inline constexpr int kStatisticsDividerWidth = 3;

// The width a statistics list needs to show its longest caption whole beside its shown value
// columns, at the widths its columns have: captionColumn is the caption column's width for its
// longest caption and frame the room the list's frame takes, both as the window measured them.
int StatisticsListWidth(const ReportList& list, int captionColumn, int frame, int dpi = 96);

struct StatisticsHalves {
    int left = 0;
    int right = 0;

    bool operator==(const StatisticsHalves&) const = default;
};

// The halves' widths at the window's designed size: each as designed, grown where one of its
// lists needs more (StatisticsListWidth), so that the counters' captions show whole.
StatisticsHalves StatisticsHalfWidths(std::span<const int> leftNeeds,
                                      std::span<const int> rightNeeds, int dpi = 96);

// The options page's controls, in the panel's coordinates. A label takes its text's size.
inline constexpr WindowRect kIntervalLabelPlace{49, 49, 0, 0};
inline constexpr WindowRect kTrackBarPlace{173, 67, 359, 30};
inline constexpr WindowRect kSecondsLabelPlace{49, 74, 0, 0};
inline constexpr WindowRect kAutoRefreshBoxPlace{49, 109, 158, 17};
inline constexpr WindowRect kAutosaveBoxPlace{49, 134, 336, 17};
inline constexpr WindowRect kLogFileLabelPlace{49, 192, 0, 0};
inline constexpr WindowRect kLogFileEditPlace{260, 189, 326, 21};
inline constexpr WindowRect kLogFileButtonPlace{589, 187, 25, 25};
inline constexpr WindowRect kAppendBoxPlace{49, 246, 243, 17};
// The track bar's range: the automatic refresh's interval in seconds.
inline constexpr int kShortestIntervalSeconds = 1;
inline constexpr int kLongestIntervalSeconds = 200;

// The log file field's place, given the right edge of its label as the window measured it: it
// starts after the label where the desktop's font makes the label wider than designed, and
// keeps its right edge beside the button.
WindowRect LogFileEditPlace(int labelRight, int dpi = 96);

}  // namespace konnexa
