#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "shell/connection_view.h"
#include "win32/page_host.h"
#include "win32/report_list_view.h"
#include "win32/window_proc_hook.h"

namespace konnexa {

// The connection page's view as the shell keeps it, drawn by the native window: the bar above
// the list with the filter field, the row count and the change line; the rows the filter
// names; the rows' colours; the extra columns; and the list grouped by process. The list is
// the window's; the page fills it and hands its events to the shell.
class ConnectionPage {
public:
    ConnectionPage(const PageHost& host, ReportListView& view);
    ConnectionPage(const ConnectionPage&) = delete;
    ConnectionPage& operator=(const ConnectionPage&) = delete;

    // The filter bar's controls; the list and the tool bar above it are the window's.
    std::vector<HWND> FilterBar() const { return {filterCaption_, filterEdit_, filterFacts_}; }
    // Places the filter bar from top down and the list under it, in the page's area.
    void Layout(const RECT& page, int top);

    // The page's options as the shell has them now: its columns, rows and filter field.
    void ShowView();
    void ShowFilter();
    void ShowColumns();
    // The row count and the change line.
    void ShowFacts();
    // The sorted column's mark in the header and its shading.
    void ShowSortMarks();
    // Hands the extra columns' widths as the person left them to the shell.
    void StoreExtraColumnWidths();
    void FocusFilter();
    // The list was refreshed: the groups' sums, the counts and the extra figures follow it.
    void ListRefreshed();
    // Draws the rows again whose change marks faded.
    void RedrawFadedRows();

    // The filter field's WM_COMMAND; false for another control's.
    bool OnCommand(int id, int code);
    // The list's notifications that go to the shell; false for others.
    bool OnNotify(const NMHDR& header);

private:
    void CreateFilterBar();
    int FilterBarHeight() const;
    void LayoutFilterBar(const RECT& page, int top);
    void SelectionChanged();
    static LRESULT FilterEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                  WPARAM wParam, LPARAM lParam);

    // The page grouped by process: the list's entries for the shell's
    // lines, how the list draws and follows them, and the keys and clicks on a line.
    std::vector<std::size_t> GroupedEntries();
    ReportListView::GroupLines NewGroupLines();
    void ActOnLine(std::size_t line, LineAction action);
    // Notes what the item selected shows, to be found again in the lines built next.
    void NoteGroupSelection(std::optional<std::size_t> item);
    // Builds the lines anew from the list as it is, also when no row changed (the groups'
    // traffic sums did).
    void Regroup();

    PageHost host_;
    ReportListView& view_;
    HWND filterCaption_ = nullptr;
    HWND filterEdit_ = nullptr;
    std::optional<WindowProcHook> filterEditHook_;
    HWND filterFacts_ = nullptr;
    // What is selected on the grouped page, as the shell finds it again in new lines.
    LineIdentity groupSelection_;
};

}  // namespace konnexa
