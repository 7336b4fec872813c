#include "win32/out_of_sight.h"

namespace konnexa {

namespace {

bool Shown(HWND window) {
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

}  // namespace

OutOfSight::OutOfSight(HWND window) : window_(Shown(window) ? window : nullptr) {
    if (window_ != nullptr) {
        DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
    }
}

OutOfSight::~OutOfSight() {
    if (window_ == nullptr) {
        return;
    }
    DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
    // Hiding may drop what was waiting to be drawn, the children's too.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace konnexa
