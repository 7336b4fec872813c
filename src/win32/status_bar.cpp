#include "win32/status_bar.h"

#include <windows.h>

#include <commctrl.h>

#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"

namespace konnexa {

StatusBar::StatusBar(HWND parent, int controlId, HFONT font, int dpi)
    : font_(font),
      dpi_(dpi),
      widths_{MulDiv(kStatusPanels[0].width, dpi, 96), MulDiv(kStatusPanels[1].width, dpi, 96),
              MulDiv(kStatusPanels[2].width, dpi, 96)} {
    handle_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                              WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_BOTTOM, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        return;
    }
    if (font != nullptr) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ApplyWidths();
}

void StatusBar::ApplyWidths() {
    // Right edges of the panels; -1 runs to the end of the bar.
    int edges[4] = {widths_[0], widths_[0] + widths_[1], widths_[0] + widths_[1] + widths_[2], -1};
    SendMessageW(handle_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
}

void StatusBar::FitPanel(int panel, const std::wstring& text) {
    if (panel >= static_cast<int>(widths_.size()) || text.empty()) {
        return;
    }
    HDC context = GetDC(handle_);
    if (context == nullptr) {
        return;
    }
    const HGDIOBJ previous = font_ != nullptr ? SelectObject(context, font_) : nullptr;
    SIZE extent{};
    const BOOL measured =
        GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &extent);
    if (previous != nullptr) {
        SelectObject(context, previous);
    }
    ReleaseDC(handle_, context);
    // Room for the panel's borders and the space the bar keeps before its text.
    const int needed = extent.cx + MulDiv(12, dpi_, 96);
    int& width = widths_[static_cast<std::size_t>(panel)];
    if (measured != FALSE && needed > width) {
        width = needed;
        ApplyWidths();
    }
}

int StatusBar::PanelWidth(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(widths_.size())) {
        return 0;
    }
    return widths_[static_cast<std::size_t>(panel)];
}

void StatusBar::SetText(int panel, std::string_view text) {
    if (panel < 0 || panel >= static_cast<int>(texts_.size())) {
        return;
    }
    std::string& stored = texts_[static_cast<std::size_t>(panel)];
    if (stored == text) {
        return;
    }
    stored.assign(text);
    if (handle_ != nullptr) {
        const std::wstring wide = WideFromUtf8(text);
        FitPanel(panel, wide);
        SendMessageW(handle_, SB_SETTEXTW, static_cast<WPARAM>(panel),
                     reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

const std::string& StatusBar::Text(int panel) const {
    static const std::string none;
    if (panel < 0 || panel >= static_cast<int>(texts_.size())) {
        return none;
    }
    return texts_[static_cast<std::size_t>(panel)];
}

bool StatusBar::Visible() const {
    return handle_ != nullptr && IsWindowVisible(handle_) != FALSE;
}

void StatusBar::SetVisible(bool visible) {
    if (handle_ != nullptr) {
        ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    }
}

int StatusBar::Layout() {
    if (handle_ == nullptr) {
        return 0;
    }
    SendMessageW(handle_, WM_SIZE, 0, 0);  // the bar places itself at the parent's bottom
    if (!Visible()) {
        return 0;
    }
    RECT bounds{};
    GetWindowRect(handle_, &bounds);
    return bounds.bottom - bounds.top;
}

}  // namespace konnexa
