#include "win32/out_of_sight.h"

#include <algorithm>
#include <iterator>

namespace konnexa {

namespace {

bool Shown(HWND window) {
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::vector<std::pair<HWND, RECT>> ChildPlaces(HWND window) {
    std::vector<std::pair<HWND, RECT>> places;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        places.emplace_back(child, place);
    }
    return places;
}

// Has a child drawn again where it may have lost something while it was out of sight: whole
// where it moved (or is new), else only where it grew.
void DrawChildWhereChanged(HWND child, const RECT& now, const RECT* before) {
    if (before == nullptr || before->left != now.left || before->top != now.top) {
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    if (before->right >= now.right && before->bottom >= now.bottom) {
        return;
    }
    // Taken from its window's corner, told from its client area's: a frame lies between.
    HRGN grown = CreateRectRgn(0, 0, now.right - now.left, now.bottom - now.top);
    HRGN kept = CreateRectRgn(0, 0, before->right - before->left, before->bottom - before->top);
    CombineRgn(grown, grown, kept, RGN_DIFF);
    POINT client{0, 0};
    MapWindowPoints(child, nullptr, &client, 1);
    RECT frame{};
    GetWindowRect(child, &frame);
    OffsetRgn(grown, frame.left - client.x, frame.top - client.y);
    RedrawWindow(child, nullptr, grown, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    DeleteObject(kept);
    DeleteObject(grown);
}

// Draws a window's vertical scroll bar as its scroll information stands. Setting the same
// information again draws nothing in some window systems, so the range is changed unseen first.
void DrawVerticalScrollBar(HWND window) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (GetScrollInfo(window, SB_VERT, &info) == FALSE) {
        return;
    }
    SCROLLINFO other = info;
    other.fMask = SIF_RANGE;
    ++other.nMax;
    SetScrollInfo(window, SB_VERT, &other, FALSE);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

SCROLLBARINFO VerticalScrollBarInfo(HWND window) {
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (GetScrollBarInfo(window, OBJID_VSCROLL, &bar) == FALSE) {
        bar = {};
    }
    return bar;
}

// Whether a scroll bar would be drawn alike: the same place, thumb and states of its parts.
bool DrawnAlike(const SCROLLBARINFO& before, const SCROLLBARINFO& now) {
    return before.cbSize != 0 && now.cbSize != 0 &&
           EqualRect(&before.rcScrollBar, &now.rcScrollBar) != FALSE &&
           before.dxyLineButton == now.dxyLineButton && before.xyThumbTop == now.xyThumbTop &&
           before.xyThumbBottom == now.xyThumbBottom &&
           std::equal(std::begin(before.rgstate), std::end(before.rgstate),
                      std::begin(now.rgstate));
}

}  // namespace

OutOfSight::OutOfSight(HWND window, Frame frame)
    : window_(Shown(window) ? window : nullptr), frame_(frame) {
    if (window_ != nullptr) {
        GetClientRect(window_, &client_);
        waiting_ = GetUpdateRect(window_, nullptr, FALSE) != FALSE;
        children_ = ChildPlaces(window_);
        childrenWaiting_ = std::any_of(children_.begin(), children_.end(), [](const auto& child) {
            return GetUpdateRect(child.first, nullptr, FALSE) != FALSE;
        });
        if (frame_ == Frame::VerticalScrollBar) {
            bar_ = VerticalScrollBarInfo(window_);
        }
        DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
    }
}

OutOfSight::~OutOfSight() {
    if (window_ == nullptr) {
        return;
    }
    DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
    // Hiding drops what was waiting to be drawn, the children's too, and what they were told
    // to draw meanwhile.
    RECT client{};
    GetClientRect(window_, &client);
    const bool sizeKept = EqualRect(&client, &client_) != FALSE;
    // Clipped children that were not waiting kept what they showed, but where they changed.
    const bool childByChild =
        (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CLIPCHILDREN) != 0 && !childrenWaiting_;
    // With the client area's size the same scroll bars are shown; a window that was waiting to
    // be drawn may have been waiting for its frame too.
    const bool barOnly = frame_ == Frame::VerticalScrollBar && sizeKept && !waiting_;
    if (barOnly) {
        // Setting a scroll bar out of sight leaves the frame to be drawn in some window systems;
        // the bar is drawn below, and the client area, dropped with it, anew. Without the
        // frame's paint nothing else clears the client area, and a list control paints only its
        // rows: the places of rows that went are erased.
        RedrawWindow(window_, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
    }
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | (barOnly ? RDW_ERASE : RDW_FRAME) |
                     (childByChild ? RDW_NOCHILDREN : RDW_ALLCHILDREN));
    if (childByChild) {
        for (const auto& [child, now] : ChildPlaces(window_)) {
            const auto before =
                std::find_if(children_.begin(), children_.end(),
                             [child = child](const auto& known) { return known.first == child; });
            DrawChildWhereChanged(child, now,
                                  before == children_.end() ? nullptr : &before->second);
        }
    }
    if (barOnly && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VSCROLL) != 0 &&
        !DrawnAlike(bar_, VerticalScrollBarInfo(window_))) {
        DrawVerticalScrollBar(window_);
    }
}

}  // namespace konnexa
