#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "shell/window_port.h"

namespace konnexa {

// The window's status bar with its four panels in their designed widths, the last one taking
// the rest of the bar. A panel grows to the longest text it has shown, so that no text is cut.
// The panels keep their texts while the bar is hidden.
class StatusBar {
public:
    // The panels' widths are of the 96-dpi design, scaled to dpi.
    StatusBar(HWND parent, int controlId, HFONT font, int dpi = 96);

    HWND Handle() const { return handle_; }
    void SetText(int panel, std::string_view text);
    // The panel's text as last set, UTF-8.
    const std::string& Text(int panel) const;
    bool Visible() const;
    void SetVisible(bool visible);
    // Follows the size of the window; the height the bar takes now (0 while hidden).
    int Layout();

private:
    // Widens the panel when text does not fit into it.
    void FitPanel(int panel, const std::wstring& text);
    void ApplyWidths();

    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    std::array<std::string, kStatusPanelCount> texts_;
    std::array<int, kStatusPanelCount> widths_{};
};

}  // namespace konnexa
