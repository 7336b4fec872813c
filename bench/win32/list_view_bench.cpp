// Times an owner-data list view over a report list of 100,000 rows: the first fill, a refresh
// that changes, adds and removes a few rows, a reordering of all rows, and one repaint; and
// counts the cells the control asks for, which stay those on the screen whatever the length.
// Then the whole main window's refresh: unchanged, adding 2,000 rows and removing them again;
// the quick filter's keystrokes over 100,000 connections; and the refresh of 100,000
// connections with change highlighting on and off.
//
//   scripts/on-xvfb --wine-prefix build-win32/wineprefix-bench wine
//   build-win32/bin/list_view_bench.exe [list] [window] [filter] [highlight]
//
// Without arguments every timing runs; with them only those named.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "monitor/report_list.h"
#include "win32/report_list_view.h"
#include "window_refresh_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

// The view that ParentProc hands notifications to; while it is null, before the view exists and
// after teardown, every message goes to DefWindowProcW alone.
konnexa::ReportListView* g_view = nullptr;
// Counts LVN_GETDISPINFOW notifications, the owner-data control asking for one cell's text each;
// set to zero before each measured repaint.
long g_cellsAsked = 0;

// An owner-data list view sends its WM_NOTIFY messages to its parent, so the parent's procedure is
// where cell requests can be counted before the view answers them.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && g_view != nullptr) {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        // Counted before OnNotify is called, so requests the view answers are counted as well.
        if (header.code == LVN_GETDISPINFOW) {
            ++g_cellsAsked;
        }
        LRESULT result = 0;
        // When the view takes the notification, its result is returned and the default procedure
        // is skipped.
        if (g_view->OnNotify(header, result)) {
            return result;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Lets the window system's messages through, so that the window is on the screen.
void Pump() {
    MSG message{};
    // PM_REMOVE takes each message off the queue, so the loop ends once the queue is empty instead
    // of waiting for more.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumping first keeps paints already queued out of the measured repaint. Invalidating the whole
// client area with erasing, then UpdateWindow, forces one full paint that completes before the
// call returns.
void Paint(HWND list) {
    Pump();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
}

void FillRow(konnexa::ReportList& list, std::size_t row, std::size_t number) {
    list.SetCaption(row, "TCP " + std::to_string(number));
    list.SetSubItem(row, 1, "10.0.0." + std::to_string(number % 250));
    list.SetSubItem(row, 2, std::to_string(1024 + number % 60000));
    list.SetSubItem(row, 3, "192.0.2." + std::to_string(number % 250));
    list.SetSubItem(row, 4, "443");
    list.SetSubItem(row, 5, "HERGESTELLT");
    list.SetSubItem(row, 6, std::to_string(number % 5000) + " C:\\Programme\\Beispiel.exe");
}

void TimeListView() {
    constexpr std::size_t kRows = 100000;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = GetModuleHandleW(nullptr);
    parentClass.lpszClassName = L"ListViewBench";
    RegisterClassW(&parentClass);
    HWND parent = CreateWindowExW(0, L"ListViewBench", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (parent == nullptr) {
        std::fputs("list_view_bench: no window (is there a screen?)\n", stderr);
        std::exit(1);
    }
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    UpdateWindow(parent);
    // Gives the window system time to show the window before the queue is drained.
    Sleep(200);
    Pump();

    konnexa::ReportList list({{"Protokoll", 110},
                              {"Lokale Adresse", 140},
                              {"Port", 100, true},
                              {"Remote Adresse", 140},
                              {"Port", 100, true},
                              {"Status", 140},
                              {"PID   Prozess", 0}});
    // g_view is set right after, so ParentProc forwards the control's notifications from here on.
    konnexa::ReportListView view(parent, 1, list, nullptr);
    g_view = &view;
    view.Place({0, 0, 780, 560});
    ShowWindow(view.Handle(), SW_SHOWNA);

    // The list alone, as a yardstick for what the view adds.
    auto start = Clock::now();
    {
        // The same rows without a view. Its destruction at the end of the block also falls inside
        // the measured time.
        konnexa::ReportList alone(
            {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}});
        alone.BeginUpdate();
        for (std::size_t number = 0; number < kRows; ++number) {
            FillRow(alone, alone.Append(), number);
        }
        alone.EndUpdate();
    }
    std::printf("first fill of %zu rows without a view: %.1f ms\n", kRows, Milliseconds(start));

    start = Clock::now();
    list.BeginUpdate();
    for (std::size_t number = 0; number < kRows; ++number) {
        FillRow(list, list.Append(), number);
    }
    list.EndUpdate();
    std::printf("first fill of %zu rows with the view: %.1f ms\n", kRows, Milliseconds(start));

    g_cellsAsked = 0;
    start = Clock::now();
    Paint(view.Handle());
    std::printf("one repaint: %.1f ms, %ld cells asked for\n", Milliseconds(start), g_cellsAsked);

    // The selection is placed before the edits, so the reordering below can report where row 50000
    // ended up.
    view.SelectRow(50000);
    start = Clock::now();
    list.BeginUpdate();
    for (std::size_t step = 0; step < 100; ++step) {
        // Indices run up to 99 × 997 = 98,703, inside the 100,000 rows, and only the status column
        // changes.
        list.SetSubItem(step * 997, 5, "WARTEND");
    }
    list.EndUpdate();
    std::printf("refresh with 100 changed rows: %.1f ms\n", Milliseconds(start));
    start = Clock::now();
    list.BeginUpdate();
    for (std::size_t step = 0; step < 100; ++step) {
        // Count() is read again each step, so each deletion takes the list's current last row.
        list.Delete(list.Count() - 1);
    }
    list.EndUpdate();
    std::printf("refresh with 100 rows removed from the end: %.1f ms\n", Milliseconds(start));
    start = Clock::now();
    list.BeginUpdate();
    for (std::size_t step = 0; step < 100; ++step) {
        // Each index applies to the list as it shrinks. The largest, 99 × 900 = 89,100, stays in
        // range.
        list.Delete(step * 900);
    }
    list.EndUpdate();
    std::printf("refresh with 100 rows removed all over the list: %.1f ms\n", Milliseconds(start));
    start = Clock::now();
    list.BeginUpdate();
    for (std::size_t number = 0; number < 200; ++number) {
        // Numbering from kRows gives the added rows values unlike those of the first fill.
        FillRow(list, list.Append(), kRows + number);
    }
    list.EndUpdate();
    std::printf("refresh with 200 rows added: %.1f ms\n", Milliseconds(start));

    // The list is back to 100,000 − 100 − 100 + 200 = 100,000 rows.
    std::vector<std::size_t> reversed(list.Count());
    // Filling through reverse iterators gives the order from Count() − 1 down to 0. For 100,000
    // rows, element 0 is 99,999.
    std::iota(reversed.rbegin(), reversed.rend(), std::size_t{0});
    start = Clock::now();
    list.ApplyOrder(reversed);
    // −1 is printed when no row is selected after the reordering.
    std::printf("reordering %zu rows: %.1f ms; the selected row moved from 50000 to %d\n",
                list.Count(), Milliseconds(start),
                view.SelectedRow() ? static_cast<int>(*view.SelectedRow()) : -1);

    // A second repaint after the full reordering; its cell count can be set beside the first one.
    g_cellsAsked = 0;
    start = Clock::now();
    Paint(view.Handle());
    std::printf("one repaint: %.1f ms, %ld cells asked for\n", Milliseconds(start), g_cellsAsked);

    // Cleared before DestroyWindow, so messages sent during destruction reach only DefWindowProcW,
    // never the view about to go out of scope.
    g_view = nullptr;
    DestroyWindow(parent);
}

}  // namespace

int main(int argc, char** argv) {
    // With no arguments every timing runs. Otherwise only those whose names match an argument
    // exactly run, in this fixed order whatever the order of the arguments.
    const auto wanted = [argc, argv](const char* timing) {
        if (argc < 2) {
            return true;
        }
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], timing) == 0) {
                return true;
            }
        }
        return false;
    };
    if (wanted("list")) {
        TimeListView();
    }
    if (wanted("window")) {
        konnexa::bench::TimeWindowRefreshes(1000, 2000, 5);
    }
    if (wanted("filter")) {
        konnexa::bench::TimeFilterKeystrokes(100000, 5);
    }
    if (wanted("highlight")) {
        konnexa::bench::TimeHighlightRefreshes(100000, 50, 7);
    }
    return 0;
}
