/*
 * Works out where a window and its list columns start from values a settings file stored,
 * rejecting values that no screen could show. StartBounds picks a screen by overlap area, holds
 * the size within it and then keeps or replaces the stored place. The helpers do their edge
 * arithmetic in 64 bits, so large stored coordinates cannot overflow int.
 */
#include "shell/window_bounds.h"

#include <algorithm>
#include <cstdint>

namespace konnexa {

namespace {

// Smaller stored sizes come from a broken file rather than from a person.
constexpr int kSmallestWidth = 200;
constexpr int kSmallestHeight = 150;

std::int64_t Right(const WindowRect& r) {
    return std::int64_t{r.left} + r.width;
}

std::int64_t Bottom(const WindowRect& r) {
    return std::int64_t{r.top} + r.height;
}

std::int64_t OverlapArea(const WindowRect& a, const WindowRect& b) {
    const std::int64_t width =
        std::min(Right(a), Right(b)) - std::max<std::int64_t>(a.left, b.left);
    const std::int64_t height =
        std::min(Bottom(a), Bottom(b)) - std::max<std::int64_t>(a.top, b.top);
    // Rectangles that only touch or miss give a non-positive width or height and count as no
    // overlap.
    return width > 0 && height > 0 ? width * height : 0;
}

bool Inside(const WindowRect& window, const WindowRect& screen) {
    return window.left >= screen.left && window.top >= screen.top &&
           Right(window) <= Right(screen) && Bottom(window) <= Bottom(screen);
}

int HeldWithin(int value, int start, int length, int room) {
    // The window's edge may not start before the screen's, nor end after it.
    const std::int64_t last = std::int64_t{start} + room - length;
    return static_cast<int>(
        std::clamp<std::int64_t>(value, start, std::max<std::int64_t>(start, last)));
}

}  // namespace

WindowRect StartBounds(const WindowRect& stored, const WindowRect& designed,
                       std::span<const WindowRect> screens) {
    if (screens.empty()) {
        return designed;
    }
    const auto most = std::max_element(screens.begin(), screens.end(),
                                       [&stored](const WindowRect& a, const WindowRect& b) {
                                           return OverlapArea(stored, a) < OverlapArea(stored, b);
                                       });
    // When the stored bounds touch no screen every overlap is zero, and the first, primary screen
    // is taken.
    const WindowRect& screen = OverlapArea(stored, *most) > 0 ? *most : screens.front();

    const bool sized = stored.width >= kSmallestWidth && stored.height >= kSmallestHeight;
    WindowRect bounds = sized ? stored : designed;
    // The size is held within the screen before the place is checked, so the check below tests the
    // size the window will actually have.
    bounds.width = std::min(bounds.width, screen.width);
    bounds.height = std::min(bounds.height, screen.height);

    bounds.left = stored.left;
    bounds.top = stored.top;
    if (Inside(bounds, screen)) {
        return bounds;
    }
    bounds.left = HeldWithin(designed.left, screen.left, bounds.width, screen.width);
    bounds.top = HeldWithin(designed.top, screen.top, bounds.height, screen.height);
    return bounds;
}

int StartColumnWidth(int stored, int designed, std::span<const WindowRect> screens) {
    // Narrower than this, a column's header cannot be told apart or taken by the mouse.
    constexpr int kNarrowestColumn = 20;
    // Without a screen to measure by, as wide as a large screen.
    constexpr int kWidestColumnWithoutScreen = 4096;
    int widest = screens.empty() ? kWidestColumnWithoutScreen : 0;
    for (const WindowRect& screen : screens) {
        widest = std::max(widest, screen.width);
    }
    return stored >= kNarrowestColumn && stored <= widest ? stored : designed;
}

WindowRect CentredPanel(int pageWidth, int pageHeight, int panelWidth, int panelHeight) {
    return {(pageWidth - panelWidth) / 2, (pageHeight - panelHeight) / 2, panelWidth, panelHeight};
}

}  // namespace konnexa
