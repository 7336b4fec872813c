#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

namespace konnexa {

// The window's status bar with its four panels: 120, 150 and 150 pixels, the last one takes
// the rest of the bar so that long hints fit. The panels keep their texts while the bar is
// hidden.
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
    HWND handle_ = nullptr;
    std::array<std::string, 4> texts_;
};

}  // namespace konnexa
