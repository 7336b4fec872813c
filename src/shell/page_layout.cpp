/*
 * Scales the 96-dpi design lengths from the header to the desktop's dpi, and widens them where a
 * window measured more room than designed. The statistics halves grow to the needs of their lists,
 * and the log file field starts after its label. Every function here scales through ScaledLength,
 * so all of them round the same way.
 */
#include "shell/page_layout.h"

#include <algorithm>
#include <cstdint>

#include "monitor/report_list.h"

namespace konnexa {

namespace {

// The room between the log file field and its label, where the label pushes the field.
constexpr int kLabelGap = 8;

}  // namespace

int ScaledLength(int pixels, int dpi) {
    // Rounded half away from zero, as the desktop's own scaling does.
    const std::int64_t product = std::int64_t{pixels} * dpi;
    // Adding half the divisor with the product's sign before the truncating division rounds to the
    // nearest pixel: 3 px at 120 dpi gives (360 + 48) / 96 = 4, and -3 px gives -4.
    const std::int64_t half = product >= 0 ? 48 : -48;
    return static_cast<int>((product + half) / 96);
}

int StatisticsListWidth(const ReportList& list, int captionColumn, int frame, int dpi) {
    int values = 0;
    // Column 0 is the caption column, whose width arrives as captionColumn, so only the shown
    // value columns from 1 on are added.
    for (int column = 1; column < static_cast<int>(list.ColumnCount()); ++column) {
        if (!list.Column(column).hidden) {
            values += ScaledLength(list.ColumnWidth(column), dpi);
        }
    }
    return captionColumn + values + frame;
}

StatisticsHalves StatisticsHalfWidths(std::span<const int> leftNeeds,
                                      std::span<const int> rightNeeds, int dpi) {
    const auto grown = [dpi](int designed, std::span<const int> needs) {
        int width = ScaledLength(designed, dpi);
        for (const int need : needs) {
            width = std::max(width, need);
        }
        return width;
    };
    return {grown(kStatisticsLeftWidth, leftNeeds), grown(kStatisticsRightWidth, rightNeeds)};
}

WindowRect LogFileEditPlace(int labelRight, int dpi) {
    const WindowRect& designed = kLogFileEditPlace;
    // The designed left edge holds unless the label and the scaled gap reach past it: at 96 dpi a
    // label ending at 270 moves the field to 278.
    const int left =
        std::max(ScaledLength(designed.left, dpi), labelRight + ScaledLength(kLabelGap, dpi));
    // The right edge stays where it was designed, so a pushed field narrows instead of running
    // into the button.
    const int right = ScaledLength(designed.left + designed.width, dpi);
    return {left, ScaledLength(designed.top, dpi), right - left,
            ScaledLength(designed.height, dpi)};
}

}  // namespace konnexa
