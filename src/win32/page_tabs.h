#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "shell/window_port.h"

namespace konnexa {

// The window's page control: a tab for each page, the controls that show while its page does,
// and the area inside it where they lie. It hands nothing to the shell: the window does.
class PageTabs {
public:
    PageTabs(HWND window, int controlId, HFONT font);
    PageTabs(const PageTabs&) = delete;
    PageTabs& operator=(const PageTabs&) = delete;

    HWND Handle() const { return tabs_; }
    // The page whose tab is chosen; the options page when none is.
    int Visible() const;
    // Chooses a page's tab and shows its controls.
    void Select(int page);
    // Shows the page's controls and hides the others'.
    void ShowControls(int page);
    // Gives the keyboard focus to the page's first control.
    void Focus(int page);
    // The controls of a page; first takes the focus (none: the first of them).
    void SetControls(int page, std::vector<HWND> controls, HWND first = nullptr);
    // The inside of the tab control, where the pages' controls lie, in the window's client
    // coordinates.
    RECT Area() const;

private:
    HWND window_;
    HWND tabs_ = nullptr;
    std::array<std::vector<HWND>, kWindowPageCount> controls_;
    std::array<HWND, kWindowPageCount> first_{};
};

}  // namespace konnexa
