#pragma once

#include <windows.h>

#include <string>

#include "win32/page_host.h"

namespace konnexa {

struct UsageChart;

// The page "Verbrauch": a pane with the table of programs at its top, the page's hint lines
// below it and, under them, the bar charts of the chosen program (or of all) per hour of today
// and per day of the month. The table is an owner-data list over the shell's model; a
// click on its header and the choice of a row go to the shell. The pane is a painted pane
// (painted_pane.h), drawn off screen first, so that a refresh never flickers.
class UsagePageView {
public:
    UsagePageView(const PageHost& host, int controlId);
    UsagePageView(const UsagePageView&) = delete;
    UsagePageView& operator=(const UsagePageView&) = delete;

    HWND Handle() const { return window_; }
    HWND List() const { return list_; }
    void Layout(const RECT& page);
    // The shell's model changed: the rows, the sort mark, the chosen row and the charts are
    // shown anew.
    void Changed();

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header);
    void PlaceInside();
    void FitColumns();
    void ShowSortMark();
    void ShowChosenRow();
    void RowChosen();
    int LineHeight() const;
    void Paint(HDC dc, const RECT& client);
    void PaintChart(HDC dc, const UsageChart& chart, const RECT& area, int titleRight,
                    int lineHeight);

    PageHost host_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    // The height of the charts and hints below the table, and the hint lines it was laid out
    // for.
    int chartsHeight_ = 0;
    std::size_t laidOutHints_ = 0;
    // Set while the view itself changes the list's selection, which then chooses nothing.
    bool showing_ = false;
    // The text of the cell last asked for, kept until the list has copied it.
    std::wstring cellText_;
};

}  // namespace konnexa
