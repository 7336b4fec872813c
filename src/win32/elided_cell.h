#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/row_pictures.h"

namespace konnexa {

// The text as it fits into width pixels in the context's font: whole where it fits, else its
// start and its end with "…" between them. The end is a path's whole file name (from its last
// "\\" or "/") where that fits with the ellipsis, else as long as the start.
std::wstring MiddleElided(HDC context, std::wstring_view text, int width);

// Draws the cells of a list view's custom draw at their subitem stage in place of the control:
// a cell's background in the stage's colour (the selection's where its row is selected), and
// its text shortened in the middle where the cell is too narrow; or a row's first cell, its
// picture included.
// Within one paint, from its first stage to its last, the control is asked once which item is
// selected and where one cell of a column lies, the column's others lying at the rows' pitch
// from it: every question to some list controls costs a round trip of their window system,
// more than drawing the cell. Outside a paint every cell is asked for.
class MiddleElidedCells {
public:
    // A paint begins or ends: nothing learnt before holds.
    void PaintBegins() { Forget(true); }
    void PaintEnds() { Forget(false); }
    // Draws the stage's cell with this text; returns the stage's result.
    LRESULT Draw(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text);
    // Draws the stage's first cell: its picture, then its text shortened at the end where the
    // cell is too narrow, as the control does.
    LRESULT DrawFirst(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text,
                      const RowPictures& pictures, int picture);

private:
    struct Place {
        int column = 0;
        int part = 0;  // LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL
        int item = 0;
        RECT cell{};
    };

    void Forget(bool painting);
    bool Cell(HWND list, int item, int column, int part, RECT& cell);
    // Fills the cell in its row's colours and sets them for its text; returns the colours to
    // set back.
    std::pair<COLORREF, COLORREF> Paint(HWND list, NMLVCUSTOMDRAW& draw, const RECT& cell);
    bool Selected(HWND list, int item);

    bool painting_ = false;
    // The selected item, once asked within a paint; -1 for none.
    std::optional<int> selected_;
    std::vector<Place> places_;
    // From one row to the next, once asked within a paint.
    std::optional<int> pitch_;
};

}  // namespace konnexa
