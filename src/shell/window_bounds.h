#pragma once

#include <span>

namespace konnexa {

// A rectangle of the desktop in pixels: left and top edge, width and height.
struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// The bounds a window starts with, given the bounds stored in the settings file, the designed
// bounds and the usable areas of the screens (the first is the primary screen). The screen that
// shows the window is the one the stored bounds overlap most, else the primary one. A stored
// size is held within that screen; a size that is too small or not a size at all gives the
// designed one. The stored place is kept only when the whole window then lies on the screen,
// so that its title bar, close box and status bar can be reached; otherwise the designed place
// is taken, moved onto the screen where it would leave the window partly off it.
WindowRect StartBounds(const WindowRect& stored, const WindowRect& designed,
                       std::span<const WindowRect> screens);

// The width a list column starts with, given the width stored in the settings file and the
// designed one: a stored width too narrow to show or grab its column, or wider than the widest
// screen, gives the designed width.
int StartColumnWidth(int stored, int designed, std::span<const WindowRect> screens);

// The options panel's place in its page: centred, the offsets halved toward zero, so that a
// page smaller than the panel gives negative offsets and the panel overlaps both edges equally.
WindowRect CentredPanel(int pageWidth, int pageHeight, int panelWidth, int panelHeight);

}  // namespace konnexa
