#pragma once

#include <windows.h>

#include <vector>

#include "monitor/report_list.h"
#include "shell/main_shell.h"
#include "shell/window_bounds.h"

namespace konnexa {

// What the shell is told of the window and the desktop as the window is made and as it ends:
// its place, the screens' work areas and the connection list's column widths.
WindowRect RectOf(const RECT& rect);
// The work areas of the screens, the primary screen's first.
std::vector<WindowRect> ScreenAreas();
// Far outside the screens (offScreen), the window's designed place stands for its own.
StartFacts CollectStartFacts(HWND window, HWND list, const ReportList& connections, bool offScreen);
// list may be null: the columns' designed widths stand for the control's.
EndFacts CollectEndFacts(HWND window, HWND list, const ReportList& connections);

}  // namespace konnexa
