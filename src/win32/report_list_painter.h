#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "monitor/report_list.h"
#include "win32/list_cells.h"
#include "win32/row_pictures.h"

namespace konnexa {

class ReportListView;

// Paints the rows a report list view shows: the texts the control asks for, each cell on its
// background with its picture, the group lines across their rows, and the hint of the cell
// under the mouse. What the control shows, and in which order, is the view's.
class ReportListPainter {
public:
    // The background of a cell, by the row and the column; nothing for the list's own.
    using CellColour = std::function<std::optional<COLORREF>(const ReportRow&, int column)>;

    ReportListPainter(const ReportListView& view, int dpi) : view_(view), dpi_(dpi) {}
    ReportListPainter(const ReportListPainter&) = delete;
    ReportListPainter& operator=(const ReportListPainter&) = delete;

    // The pictures of the rows' image indexes (not owned).
    void SetImages(HIMAGELIST images);
    bool HasImages() const { return hasImages_; }
    void SetCellColour(CellColour colour) { cellColour_ = std::move(colour); }
    void SetHintHandler(std::function<void(std::string_view)> handler) {
        hintHandler_ = std::move(handler);
    }

    // The texts and picture of an item the control asks for (LVN_GETDISPINFOW).
    void FillDisplayInfo(LVITEMW& item) const;
    // A step of the control's painting (NM_CUSTOMDRAW); returns the answer to it.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
    // Tells the hint handler of the cell under the mouse at point (client coordinates).
    void MouseMoved(POINT point);
    // The mouse left the control: coming back onto the cell tells its hint again.
    void MouseLeft() { hintedCell_.reset(); }

private:
    // A cell's text, of the list's own columns or the extra ones after them.
    std::wstring CellText(std::size_t index, int subItem) const;
    bool AlignedRight(int subItem) const;
    // Paints a group line's item over its whole row; false for an item that is none.
    bool PaintGroupLine(HDC context, std::size_t item) const;

    const ReportListView& view_;
    int dpi_;
    bool hasImages_ = false;
    // The row pictures, drawn by the painter itself.
    std::optional<RowPictures> pictures_;
    CellColour cellColour_;
    ListCells cells_;
    std::function<void(std::string_view)> hintHandler_;
    // The cell whose hint was told last, as row and column; none after the mouse left it.
    std::optional<std::pair<std::size_t, int>> hintedCell_;
};

}  // namespace konnexa
