#pragma once

#include <windows.h>

#include "shell/main_shell.h"
#include "win32/main_window.h"
#include "win32/report_list_view.h"
#include "win32/status_bar.h"

namespace konnexa {

// The window's parts that the tests reach: its shell, lists, status bar, tray icon, menus, page
// control and message loop. The window keeps them to itself.
struct MainWindowTestAccess {
    MainWindow& window;

    MainShell& Shell() const { return window.Shell(); }
    ReportListView& View(ShellList list) const { return window.View(list); }
    StatusBar& Bar() const { return window.Bar(); }
    TrayIcon& Tray() const { return window.Tray(); }
    WindowMenus& Menus() const { return window.Menus(); }
    HWND PageControl() const { return window.PageControl(); }
    int VisiblePage() const { return window.VisiblePage(); }
    void DispatchOne(MSG& message) const { window.DispatchOne(message); }
    void ProcessPendingMessages() const { window.ProcessPendingMessages(); }
};

inline MainWindowTestAccess Parts(MainWindow& window) {
    return {window};
}

}  // namespace konnexa
