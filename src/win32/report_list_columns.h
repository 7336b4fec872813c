#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "monitor/report_list.h"

namespace konnexa {

// The columns of a report list view's control: the list's own in their designed widths, never
// narrower than their captions (a column that takes the rest gets the room the others leave),
// hidden ones kept hidden, the extra columns after them, the header's pictures and the sorted
// column's mark.
class ReportListColumns {
public:
    // A column after the list's own, with the texts its rows give; it stands before the list's
    // last column. The width is of the 96-dpi design.
    struct ExtraColumn {
        std::string caption;
        int width = 0;
        bool alignRight = false;
        std::function<std::string(const ReportRow&)> text;
    };

    // Widths of the 96-dpi design scaled to dpi.
    ReportListColumns(const ReportList& list, int dpi);
    ReportListColumns(const ReportListColumns&) = delete;
    ReportListColumns& operator=(const ReportListColumns&) = delete;

    // Gives the control the list's columns.
    void Insert(HWND control);
    // The control is gone: nothing more is told to it.
    void ControlGone() { handle_ = nullptr; }

    // The picture in a column's header (of the control's pictures, if it has any); -1 for none.
    void SetHeaderImage(int column, int imageIndex, bool hasImages);
    int HeaderImage(int column) const;
    // The control's mark of the sorted column; -1 for none.
    void MarkSorted(int column);
    int Shaded() const { return shaded_; }
    // A column that takes the rest is never narrower than this (in pixels).
    void SetLeastFillWidth(int width);
    // Gives the columns that take the rest what the others leave.
    void Fit();
    // A header notification that would resize a hidden column.
    bool ResizesHidden(const NMHDR& header) const;
    // The list's column changed its caption, alignment or visibility, or its width.
    void ColumnChanged(int column);
    void ColumnWidthChanged(int column);

    void SetExtras(std::vector<ExtraColumn> columns);
    const std::vector<ExtraColumn>& Extras() const { return extras_; }
    // The extra columns' widths as the person left them, of the 96-dpi design.
    std::vector<int> ExtraWidths() const;

private:
    // The width a column's caption needs in the control's font.
    int CaptionWidth(const std::wstring& caption) const;

    const ReportList& list_;
    HWND handle_ = nullptr;
    int dpi_;
    // The designed widths of the list's columns; 0 for one that takes the rest.
    std::vector<int> widths_;
    // The least width of a column that takes the rest.
    int leastAutoWidth_ = 0;
    int captionPadding_ = 0;
    std::vector<int> headerImages_;
    int shaded_ = -1;
    std::vector<ExtraColumn> extras_;
};

}  // namespace konnexa
