#pragma once

#include <windows.h>

#include <utility>
#include <vector>

namespace konnexa {

// Keeps a shown window out of the window system's drawing while it lives, as the default
// handling of WM_SETREDRAW does, past the window's own handling of that message (which some
// controls answer by laying themselves out anew); then has the whole window drawn with the
// next paint, its frame and scroll bars included. Its children are drawn again where they may
// have lost something: all of them, unless the window clips them and none was waiting to be
// drawn; then a child that moved is drawn whole, one that grew in place only where it grew (a
// list's header follows the list's width and draws from its left end), and the others not at
// all. A window that is not shown is left as it is. Some list controls draw their scroll bars
// at once, and several times over, for one new item count: out of sight they draw nothing, and
// the next paint draws them once.
class OutOfSight {
public:
    // What of the window's frame can change while it is out of sight.
    enum class Frame {
        Any,
        // Only the vertical scroll bar's range or position, as a list's new item count changes
        // them: while the client area keeps its size and nothing was waiting to be drawn, that
        // bar alone is drawn again, at once, and only if its thumb moved, grew or shrank (a
        // thumb of a long list keeps its least size); the rest of the frame (drawing a whole
        // frame costs some window systems as much as a page of rows) is left as it is.
        VerticalScrollBar,
    };

    explicit OutOfSight(HWND window, Frame frame = Frame::Any);
    ~OutOfSight();

    OutOfSight(const OutOfSight&) = delete;
    OutOfSight& operator=(const OutOfSight&) = delete;

private:
    HWND window_;
    Frame frame_;
    RECT client_{};
    bool waiting_ = false;
    bool childrenWaiting_ = false;
    // The vertical scroll bar as it was drawn, for Frame::VerticalScrollBar.
    SCROLLBARINFO bar_{};
    // Where the children lay, in the window's client coordinates.
    std::vector<std::pair<HWND, RECT>> children_;
};

}  // namespace konnexa
