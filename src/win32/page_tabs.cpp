/*
 * Keeps the window's tab control, one tab per caption of kPageCaptions, and the controls that
 * belong to each page. Pages register their controls with SetControls. Select and ShowControls
 * then show only the chosen page's controls and move the keyboard focus off a control that was
 * just hidden. Area gives the tab control's display rectangle in the window's client coordinates,
 * for laying out the pages' controls.
 */
#include "win32/page_tabs.h"

#include <commctrl.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"
#include "win32/page_host.h"

namespace konnexa {

PageTabs::PageTabs(HWND window, int controlId, HFONT font) : window_(window) {
    // Created at a fixed first size; Area reads the control's size each time it is called.
    tabs_ = CreateControl(window_, WC_TABCONTROLW, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                          controlId, {0, 0, 100, 100}, font);
    for (const std::string_view caption : kPageCaptions) {
        std::wstring text = WideFromUtf8(caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // Inserting at the current count appends, so tab n shows caption n and tab indexes equal
        // page numbers.
        const auto index = SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0);
        SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
    }
}

int PageTabs::Visible() const {
    const auto page = static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
    // TCM_GETCURSEL gives -1 when no tab is chosen.
    return page < 0 ? PageOptions : page;
}

void PageTabs::Select(int page) {
    SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    ShowControls(page);
}

void PageTabs::ShowControls(int page) {
    for (int index = 0; index < kWindowPageCount; ++index) {
        for (HWND control : controls_[static_cast<std::size_t>(index)]) {
            if (control != nullptr) {
                // SW_SHOWNA shows a control without activating it.
                ShowWindow(control, index == page ? SW_SHOWNA : SW_HIDE);
            }
        }
    }
    // A control that went with its page takes the focus with it.
    HWND focus = GetFocus();
    // Only a focus inside this window is moved, and only when its control is now hidden.
    if (focus != nullptr && IsChild(window_, focus) != FALSE && IsWindowVisible(focus) == FALSE) {
        Focus(page);
    }
}

void PageTabs::Focus(int page) {
    if (page < 0 || page >= kWindowPageCount) {
        return;
    }
    const auto index = static_cast<std::size_t>(page);
    HWND first = first_[index];
    // With no first control given, the page's first registered control takes the focus.
    if (first == nullptr && !controls_[index].empty()) {
        first = controls_[index].front();
    }
    if (first != nullptr) {
        SetFocus(first);
    }
}

void PageTabs::SetControls(int page, std::vector<HWND> controls, HWND first) {
    // page is not range-checked here; it must be in 0 to kWindowPageCount - 1.
    const auto index = static_cast<std::size_t>(page);
    controls_[index] = std::move(controls);
    first_[index] = first;
}

RECT PageTabs::Area() const {
    RECT area{};
    GetWindowRect(tabs_, &area);
    // The two corners are mapped from screen coordinates to the window's client coordinates.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
    // FALSE shrinks the control's whole rectangle to its display area below the tabs.
    SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

}  // namespace konnexa
