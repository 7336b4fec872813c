#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "shell/window_bounds.h"

namespace konnexa {

class MainShell;

// Runs a handler of the window so that no failure leaves it: a failure goes to the shell's error
// display.
void RunGuarded(MainShell& shell, const std::function<void()>& handler);

// What the main window gives each of its pages: the window their controls lie in, the shell
// their events go to, the desktop's font and the dots per inch the window was made for.
struct PageHost {
    HWND window;
    MainShell& shell;
    HFONT font;
    int dpi;

    // A length of the 96-dpi design at the window's dpi, and a place given in such lengths.
    int Scale(int pixels) const;
    RECT Place(const WindowRect& place) const;
    void Guarded(const std::function<void()>& handler) const { RunGuarded(shell, handler); }
};

// A control in a parent window with a UTF-8 text, in the font given (none: the system's).
HWND CreateControl(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                   int id, RECT place, HFONT font);
// The size a text needs in a font.
SIZE TextSize(HWND window, HFONT font, std::string_view text);
// A static text just as large as its text needs, at a place in its parent.
HWND CreateLabel(HWND parent, HFONT font, std::string_view text, int left, int top);

}  // namespace konnexa
