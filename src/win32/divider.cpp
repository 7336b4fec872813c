/*
 * Creates child windows of a private class that act as drag bars. While the left button is held
 * the bar keeps mouse capture. Each mouse move is sent to the parent as kDividerMovedMessage, with
 * the control identifier and the position in the parent's client coordinates. The orientation,
 * kept in the window's extra data, only chooses the resize cursor.
 */
#include "win32/divider.h"

namespace konnexa {

namespace {

constexpr wchar_t kDividerClass[] = L"KonnexaDivider";
// Window data of a divider: 1 when it is vertical.
constexpr int kVerticalIndex = 0;

LRESULT CALLBACK DividerProc(HWND divider, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, GetWindowLongPtrW(divider, kVerticalIndex) != 0
                                               ? IDC_SIZEWE
                                               : IDC_SIZENS));
            return TRUE;
        case WM_LBUTTONDOWN:
            SetCapture(divider);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == divider) {
                // Casting each half to short keeps the sign, so positions left of or above the
                // divider come out negative while captured.
                POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                HWND parent = GetParent(divider);
                MapWindowPoints(divider, parent, &at, 1);
                SendMessageW(parent, kDividerMovedMessage,
                             static_cast<WPARAM>(GetDlgCtrlID(divider)), MAKELPARAM(at.x, at.y));
            }
            return 0;
        default:
            return DefWindowProcW(divider, message, wParam, lParam);
    }
}

void RegisterDividerClass() {
    WNDCLASSEXW dividerClass{};
    dividerClass.cbSize = sizeof(dividerClass);
    // A registered class is reused, so each CreateDivider may call this.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kDividerClass, &dividerClass) != FALSE) {
        return;
    }
    dividerClass.cbSize = sizeof(dividerClass);
    dividerClass.lpfnWndProc = DividerProc;
    // One LONG_PTR slot, at offset kVerticalIndex, holds the orientation.
    dividerClass.cbWndExtra = sizeof(LONG_PTR);
    dividerClass.hInstance = GetModuleHandleW(nullptr);
    dividerClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    dividerClass.lpszClassName = kDividerClass;
    RegisterClassExW(&dividerClass);
}

}  // namespace

HWND CreateDivider(HWND parent, int controlId, bool vertical) {
    RegisterDividerClass();
    // Created without WS_VISIBLE and with zero size: the parent must place and show it.
    HWND divider = CreateWindowExW(0, kDividerClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (divider != nullptr) {
        // Until this is set the slot reads 0, which gives the up-and-down cursor.
        SetWindowLongPtrW(divider, kVerticalIndex, vertical ? 1 : 0);
    }
    return divider;
}

}  // namespace konnexa
