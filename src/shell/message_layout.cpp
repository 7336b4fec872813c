/*
 * Computes a message dialog's pixel layout from its font. The average character size gives margins
 * and spacings in quarters of X and eighths of Y, and the caption widths give one common button
 * width. LayoutMessage then puts the icon and wrapped text in a block above a bottom band of
 * right-aligned buttons. MulDiv does each scaling with rounding.
 */
#include "shell/message_layout.h"

#include <algorithm>
#include <cstdint>

#include "support/utf8_text.h"

namespace konnexa {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Half the divisor towards the sign of the result, then truncation: rounds half away
    // from zero.
    const std::int64_t half = divisor / 2;
    // With divisor 4, 42 gives (42+2)/4 = 11 and -42 gives -44/4 = -11, since division truncates
    // towards zero.
    const std::int64_t result = (product >= 0 ? product + half : product - half) / divisor;
    // Using -INT32_MAX as the lower bound also treats INT32_MIN as not fitting.
    if (result > INT32_MAX || result < -INT32_MAX) {
        return -1;
    }
    return static_cast<int>(result);
}

AverageCharSize AverageCharSizeOf(int letterRowWidth, int letterRowHeight) {
    // Integer division truncates: a row 364 pixels wide gives X = 7.
    return {letterRowWidth / static_cast<int>(kAverageCharLetters.size()), letterRowHeight};
}

MessageLayoutUnits LayoutUnits(AverageCharSize charSize) {
    const int x = charSize.x;
    const int y = charSize.y;
    // With X = 7 and Y = 16: margins 11 and 12, spacings 14 and 16, minimum button width 88,
    // button height 28, button spacing 7.
    return {
        .horizontalMargin = MulDiv(6, x, 4),
        .verticalMargin = MulDiv(6, y, 8),
        .horizontalSpacing = MulDiv(8, x, 4),
        .verticalSpacing = MulDiv(8, y, 8),
        .minButtonWidth = MulDiv(50, x, 4),
        .buttonHeight = MulDiv(14, y, 8),
        .buttonSpacing = MulDiv(4, x, 4),
    };
}

int ButtonWidth(int minButtonWidth, std::span<const int> captionWidths) {
    int width = minButtonWidth;
    for (const int captionWidth : captionWidths) {
        width = std::max(width, captionWidth + 8);
    }
    return width;
}

int TextAreaWidth(int screenWidth) {
    // Dividing first truncates to a multiple of 4: 1366 gives 85 × 4 = 340.
    return (screenWidth / 16) * 4;
}

bool MeasureCaptionInstead(std::string_view message, std::string_view caption) {
    return CharacterCount(message) < CharacterCount(caption);
}

MessageGeometry LayoutMessage(const MessageLayoutUnits& units, int textWidth, int textHeight,
                              int buttonCount, int buttonWidth) {
    const int groupWidth =
        buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * units.buttonSpacing : 0;
    const int blockWidth = textWidth + units.horizontalSpacing + kMessageIconSize;
    const int blockHeight = std::max(textHeight, kMessageIconSize);

    MessageGeometry geometry;
    geometry.clientWidth = std::max(blockWidth, groupWidth) + 2 * units.horizontalMargin;
    geometry.clientHeight =
        blockHeight + units.buttonHeight + units.verticalSpacing + 2 * units.verticalMargin;
    geometry.icon = {units.horizontalMargin, units.verticalMargin, kMessageIconSize,
                     kMessageIconSize};
    geometry.text = {blockWidth - textWidth + units.horizontalMargin, units.verticalMargin,
                     textWidth, textHeight};
    const int bandHeight = 2 * units.verticalMargin + units.buttonHeight - 2;
    geometry.band = {0, geometry.clientHeight - bandHeight, geometry.clientWidth, bandHeight};

    // Buttons end one horizontal spacing, not one margin, from the right edge. With the units
    // above, a 200×40 text and two 88-wide buttons, the client is 268×108 and the buttons start at
    // 71 and 166, with top 68.
    int left = geometry.clientWidth - groupWidth - units.horizontalSpacing;
    const int top = blockHeight + units.verticalMargin + units.verticalSpacing;
    for (int i = 0; i < buttonCount; ++i) {
        geometry.buttons.push_back({left, top, buttonWidth, units.buttonHeight});
        left += buttonWidth + units.buttonSpacing;
    }
    return geometry;
}

}  // namespace konnexa
