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
// a cell's background in the stage's colour (the selection's where its row is selected) and its
// text in the same call, shortened at the end as the control does, or in the middle for the
// columns that keep both ends; a row's first cell with its picture.
// Within one paint, from its first stage to its last, the control is asked once which item is
// selected and where one cell of a column lies, the column's others lying at the rows' pitch
// from it, and the font once for its height and widths: every question to some list controls
// costs a round trip of their window system, and every text drawn with the system's own text
// layout asks for the font's measures again, which some window systems compute anew each time.
// Outside a paint every cell is asked for.
class ListCells {
public:
    // A paint begins or ends: nothing learnt before holds.
    void PaintBegins() { Forget(true); }
    void PaintEnds() { Forget(false); }
    // Draws the stage's cell with this text, from its left or its right, shortened at the end
    // with "..." where the cell is too narrow; returns the stage's result.
    LRESULT Draw(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text, bool alignRight);
    // Draws the stage's cell with this text shortened in the middle where it is too narrow.
    LRESULT DrawMiddleElided(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text);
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
    // What drawing a text needs of the list's font and its screen.
    struct Font {
        int height = 0;
        int widestCharacter = 0;
        int ellipsisWidth = 0;
        int subItemPadding = 0;
    };

    void Forget(bool painting);
    bool Cell(HWND list, int item, int column, int part, RECT& cell);
    const Font& FontOf(HDC context);
    // The text as much of it fits into width pixels: whole, or its start with "..." after it.
    std::wstring_view EndElided(HDC context, std::wstring_view text, int width,
                                std::wstring& shortened);
    // Sets the cell's colours (its row's, or the selection's) for its text; returns those to
    // set back.
    std::pair<COLORREF, COLORREF> Colours(HWND list, NMLVCUSTOMDRAW& draw);
    enum class Shortening { AtTheEnd, InTheMiddle };
    // Draws a cell in its colours: its background, and the text in its place less the padding
    // on each side, shortened where it is too long.
    void Fill(HWND list, NMLVCUSTOMDRAW& draw, const RECT& cell, const RECT& place, int padding,
              std::wstring_view text, Shortening shortening, bool alignRight);
    // Fills the cell in its background colour and writes the text into the text's place,
    // vertically centred, from its left or its right.
    void Put(HDC context, const RECT& cell, const RECT& textPlace, std::wstring_view text,
             bool alignRight);
    bool Selected(HWND list, int item);

    bool painting_ = false;
    // The selected item, once asked within a paint; -1 for none.
    std::optional<int> selected_;
    std::vector<Place> places_;
    // From one row to the next, once asked within a paint.
    std::optional<int> pitch_;
    std::optional<Font> font_;
};

}  // namespace konnexa
