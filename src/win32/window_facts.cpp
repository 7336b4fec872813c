/*
 * Gathers through Win32 the facts the shell needs when the window starts and when it ends: the
 * window's rectangle, the screens' work areas and the connection list's column widths. RectOf
 * turns left/top/right/bottom into left/top/width/height. ScreenAreas enumerates the monitors
 * through a callback that fills a vector, and falls back to the system work area when none is
 * found.
 */
#include "win32/window_facts.h"

#include <commctrl.h>

#include "shell/window_layout.h"

namespace konnexa {

namespace {

// Called once per monitor, with data pointing to the vector passed to EnumDisplayMonitors.
// Returning TRUE keeps the enumeration going, and a monitor whose information cannot be read is
// skipped.
BOOL CALLBACK AddMonitorArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& areas = *reinterpret_cast<std::vector<WindowRect>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info) != FALSE) {
        const WindowRect area = RectOf(info.rcWork);
        // The primary screen first.
        if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
            areas.insert(areas.begin(), area);
        } else {
            areas.push_back(area);
        }
    }
    return TRUE;
}

}  // namespace

// Example: left 10, top 20, right 810 and bottom 620 give 10, 20, 800, 600.
WindowRect RectOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<WindowRect> ScreenAreas() {
    std::vector<WindowRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitorArea, reinterpret_cast<LPARAM>(&areas));
    // When no monitor was reported, the work area from SystemParametersInfoW stands in, so the
    // result is never empty.
    if (areas.empty()) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        areas.push_back(RectOf(work));
    }
    return areas;
}

StartFacts CollectStartFacts(HWND window, HWND list, const ReportList& connections,
                             bool offScreen) {
    StartFacts facts;
    RECT bounds{};
    GetWindowRect(window, &bounds);
    facts.designedBounds = RectOf(bounds);
    // Only the position is replaced; the size stays the window's own.
    if (offScreen) {
        facts.designedBounds.left = kDesignedBounds.left;
        facts.designedBounds.top = kDesignedBounds.top;
    }
    facts.screenAreas = ScreenAreas();
    for (int column = 0; column < static_cast<int>(connections.ColumnCount()); ++column) {
        facts.columnWidths.push_back(ListView_GetColumnWidth(list, column));
    }
    return facts;
}

EndFacts CollectEndFacts(HWND window, HWND list, const ReportList& connections) {
    EndFacts facts;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(window, &placement);
    // rcNormalPosition is the restored rectangle, so a minimized or maximized window still reports
    // the size and place it returns to.
    facts.bounds = RectOf(placement.rcNormalPosition);
    // 0 means normal, 1 minimized and 2 maximized; the minimized test comes first.
    facts.windowState = IsIconic(window) != FALSE ? 1 : (IsZoomed(window) != FALSE ? 2 : 0);
    for (int column = 0; column < static_cast<int>(connections.ColumnCount()); ++column) {
        facts.columnWidths.push_back(list != nullptr ? ListView_GetColumnWidth(list, column)
                                                     : connections.Column(column).width);
    }
    return facts;
}

}  // namespace konnexa
