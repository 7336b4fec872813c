#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>

namespace konnexa {

// The text as it fits into width pixels in the context's font: whole where it fits, else its
// start and its end with "…" between them. The end is a path's whole file name (from its last
// "\\" or "/") where that fits with the ellipsis, else as long as the start.
std::wstring MiddleElided(HDC context, std::wstring_view text, int width);

// Draws the cell of a list view's custom draw at its subitem stage in place of the control:
// its background in the stage's colour (the selection's where its row is selected), and its
// text shortened in the middle where the cell is too narrow. Returns the stage's result.
LRESULT DrawMiddleElidedCell(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text);

}  // namespace konnexa
