#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace konnexa {

class MainShell;

// The statistics page's throughput graph: a child window with the choice of adapter (a drop-
// down list), the current and peak rates and the plot of the last five minutes, drawn from the
// shell's layout into a memory bitmap first, so that a new sample never flickers.
class ThroughputGraphPane {
public:
    ThroughputGraphPane(HWND parent, int controlId, MainShell& shell, HFONT font);
    ThroughputGraphPane(const ThroughputGraphPane&) = delete;
    ThroughputGraphPane& operator=(const ThroughputGraphPane&) = delete;

    HWND Handle() const { return window_; }
    HWND Choices() const { return choices_; }
    void Place(const RECT& area);
    // The shell has new samples or another choice of adapter.
    void Changed();

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& client);

    MainShell& shell_;
    HFONT font_;
    HWND window_ = nullptr;
    HWND choices_ = nullptr;
    std::vector<std::string> shownChoices_;
};

}  // namespace konnexa
