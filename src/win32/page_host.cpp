/*
 * Gives the main window's pages their shared helpers. It scales lengths of the 96-dpi design to
 * the window's dpi, keeps any thrown failure inside a handler and shows it through the shell, and
 * creates child controls with a UTF-8 text and a font. CreateLabel measures its text with TextSize
 * first, then hands the measured rectangle to CreateControl.
 */
#include "win32/page_host.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "platform/windows/wide_text.h"
#include "shell/main_shell.h"
#include "win32/dialogs/dialog_support.h"

namespace konnexa {

int PageHost::Scale(int pixels) const {
    return win32::Scaled(pixels, dpi);
}

RECT PageHost::Place(const WindowRect& place) const {
    // Right and bottom are scaled from the unscaled sums, so left 10 and width 20 give a right
    // edge of Scale(30) rather than Scale(10) + Scale(20).
    return {Scale(place.left), Scale(place.top), Scale(place.left + place.width),
            Scale(place.top + place.height)};
}

void RunGuarded(MainShell& shell, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        shell.Cycle().ShowFailure(failure);
    } catch (...) {
        // A thrown value that is no std::exception still reaches the failure display, as a
        // runtime_error with no message.
        shell.Cycle().ShowFailure(std::runtime_error(""));
    }
}

HWND CreateControl(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                   int id, RECT place, HFONT font) {
    HWND child = CreateWindowExW(
        0, windowClass, WideFromUtf8(text).c_str(), WS_CHILD | style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (child != nullptr && font != nullptr) {
        // FALSE: the font is set without an immediate redraw.
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return child;
}

SIZE TextSize(HWND window, HFONT font, std::string_view text) {
    SIZE size{};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = WideFromUtf8(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    // The earlier font goes back into the context before it is released.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

HWND CreateLabel(HWND parent, HFONT font, std::string_view text, int left, int top) {
    const SIZE size = TextSize(parent, font, text);
    return CreateControl(parent, WC_STATICW, text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, -1,
                         {left, top, left + size.cx, top + size.cy}, font);
}

}  // namespace konnexa
