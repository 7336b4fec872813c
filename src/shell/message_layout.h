#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace konnexa {

// number × numerator ÷ denominator with a 64-bit product, rounded half away from zero; -1 when
// the denominator is 0 or the result does not fit 32 bits.
int MulDiv(int number, int numerator, int denominator);

// The average character width X and the character height Y of the dialog's font, from the
// extent of the 52 letters "A" to "Z" and "a" to "z" written in a row.
struct AverageCharSize {
    int x = 0;
    int y = 0;
};
inline constexpr std::string_view kAverageCharLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
AverageCharSize AverageCharSizeOf(int letterRowWidth, int letterRowHeight);

// The distances of the dialog, in pixels, from X and Y.
struct MessageLayoutUnits {
    int horizontalMargin = 0;
    int verticalMargin = 0;
    int horizontalSpacing = 0;
    int verticalSpacing = 0;
    int minButtonWidth = 0;
    int buttonHeight = 0;
    int buttonSpacing = 0;
};
MessageLayoutUnits LayoutUnits(AverageCharSize charSize);

// The common width of all buttons: the minimum width, or the widest caption + 8 when larger.
int ButtonWidth(int minButtonWidth, std::span<const int> captionWidths);

// The width the message is wrapped in: about a quarter of the screen.
int TextAreaWidth(int screenWidth);

// True when the caption is measured instead of the message, because the message has fewer
// characters than the caption; the dialog is then at least as wide as its caption needs.
bool MeasureCaptionInstead(std::string_view message, std::string_view caption);

struct LayoutRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const LayoutRect&) const = default;
};

// Where everything of a message dialog goes, in client coordinates.
struct MessageGeometry {
    int clientWidth = 0;
    int clientHeight = 0;
    LayoutRect icon;
    LayoutRect text;
    LayoutRect band;                  // the grey button band along the bottom edge
    std::vector<LayoutRect> buttons;  // in the order of the button table
};

inline constexpr int kMessageIconSize = 32;

// The layout for a measured text size and buttonCount buttons of buttonWidth each.
MessageGeometry LayoutMessage(const MessageLayoutUnits& units, int textWidth, int textHeight,
                              int buttonCount, int buttonWidth);

}  // namespace konnexa
