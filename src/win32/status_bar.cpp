/*
 * Wraps a status bar whose panels start at their designed widths and change only when a new text
 * is measured. SetText keeps the UTF-8 text, skips an unchanged one, measures it in the bar's
 * font, lets StatusPanelWidth pick the panel's width, and only then hands the text to the control;
 * Text returns the kept copy. Layout has the bar place itself at the parent's bottom and reports
 * the height it takes while shown.
 */
#include "win32/status_bar.h"

#include <windows.h>

#include <commctrl.h>

#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"

namespace konnexa {

StatusBar::StatusBar(HWND parent, int controlId, HFONT font, int dpi) : font_(font), dpi_(dpi) {
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        // Each panel starts at StatusPanelWidth's width with no measured text, scaled to the
        // window's DPI.
        widths_[static_cast<std::size_t>(panel)] = StatusPanelWidth(panel, {}, dpi);
    }
    handle_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                              WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_BOTTOM, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              GetModuleHandleW(nullptr), nullptr);
    // SetText, Visible, SetVisible and Layout check handle_, so a bar that could not be made still
    // keeps texts but shows nothing.
    if (handle_ == nullptr) {
        return;
    }
    if (font != nullptr) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ApplyWidths();
}

void StatusBar::ApplyWidths() {
    // SB_SETPARTS takes each panel's right edge, not its width, so the widths are turned into
    // edges first.
    std::array<int, kStatusPanelCount> edges = StatusPanelEdges(widths_);
    SendMessageW(handle_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::FitPanel(int panel, const std::wstring& text) {
    // A panel that takes the rest of the bar is never measured, nor is an empty text.
    if (panel >= static_cast<int>(widths_.size()) || kStatusPanels[panel].takesRest ||
        text.empty()) {
        return;
    }
    HDC context = GetDC(handle_);
    if (context == nullptr) {
        return;
    }
    // The bar's own font is selected so the measure matches what the bar draws; the previous
    // object goes back before the context is released.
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
    const int widths[] = {width, needed};
    // StatusPanelWidth decides from the current and the measured width; the parts are sent again
    // only when the width changes, and a failed measure changes nothing.
    const int grown = StatusPanelWidth(panel, widths, dpi_);
    if (measured != FALSE && grown != width) {
        width = grown;
        ApplyWidths();
    }
}

void StatusBar::SetText(int panel, std::string_view text) {
    if (panel < 0 || panel >= static_cast<int>(texts_.size())) {
        return;
    }
    std::string& stored = texts_[static_cast<std::size_t>(panel)];
    // An unchanged text costs no measuring and no SB_SETTEXTW, however often it is set.
    if (stored == text) {
        return;
    }
    stored.assign(text);
    if (handle_ != nullptr) {
        const std::wstring wide = WideFromUtf8(text);
        // The panel gets its room before the text is set, so the new text does not first show cut
        // short.
        FitPanel(panel, wide);
        SendMessageW(handle_, SB_SETTEXTW, static_cast<WPARAM>(panel),
                     reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

const std::string& StatusBar::Text(int panel) const {
    // A panel out of range gets a static empty string, whose reference stays valid for the
    // program's life.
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
        // SW_SHOWNA shows the bar without activating it.
        ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    }
}

int StatusBar::Layout() {
    if (handle_ == nullptr) {
        return 0;
    }
    SendMessageW(handle_, WM_SIZE, 0, 0);  // the bar places itself at the parent's bottom
    // A hidden bar takes no room, so the pages get the whole client area.
    if (!Visible()) {
        return 0;
    }
    RECT bounds{};
    GetWindowRect(handle_, &bounds);
    return bounds.bottom - bounds.top;
}

}  // namespace konnexa
