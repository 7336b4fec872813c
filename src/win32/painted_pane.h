#pragma once

#include <windows.h>

#include <functional>

#include "shell/rgb_colour.h"

namespace konnexa {

COLORREF ColourOf(const RgbColour& colour);

// A child window of a class of the program's own that paints all of itself; its window data
// holds its owner. Its paints are drawn into a memory bitmap first and copied in one step, so
// that a new picture never flickers.
HWND CreatePaintedPane(HWND parent, const wchar_t* className, WNDPROC proc, int controlId,
                       void* owner, DWORD extendedStyle = 0);

// The owner a pane was made with.
template <typename Owner>
Owner* PaneOwner(HWND window) {
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

using PanePainter = std::function<void(HDC, const RECT&)>;

// Handles a pane's painting messages (also WM_PRINTCLIENT, which paints into the context
// given) with its painter, which draws the whole client area; false for other messages.
bool HandlePaintMessage(HWND window, UINT message, WPARAM wParam, const PanePainter& paint);

}  // namespace konnexa
