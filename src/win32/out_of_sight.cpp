#include "win32/out_of_sight.h"

namespace konnexa {

namespace {

bool Shown(HWND window) {
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool ChildWaiting(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetUpdateRect(child, nullptr, FALSE) != FALSE) {
            return true;
        }
    }
    return false;
}

}  // namespace

OutOfSight::OutOfSight(HWND window) : window_(Shown(window) ? window : nullptr) {
    if (window_ != nullptr) {
        GetClientRect(window_, &client_);
        childrenWaiting_ = ChildWaiting(window_);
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
    const bool childrenKept = (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CLIPCHILDREN) != 0 &&
                              EqualRect(&client, &client_) != FALSE && !childrenWaiting_;
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | (childrenKept ? RDW_NOCHILDREN : RDW_ALLCHILDREN));
}

}  // namespace konnexa
