#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "shell/main_shell.h"
#include "shell/window_port.h"
#include "win32/win32_window_port.h"
#include "win32/window_options.h"

namespace konnexa {

struct Platform;
class Collator;
class ConnectionPage;
class MessageLoop;
class OptionsPage;
class PageTabs;
class ReportListView;
class StatisticsPage;
class StatusBar;
class ToolBar;
class TrayIcon;
class UsagePageView;
class WindowResources;
class WindowMenus;

// The program's one window, TMainForm: eight pages in a tab control with owner-data lists over
// the shell's report lists, the toolbar, the menus and popup menus, the four-part status bar
// and the tray icon. The connection, statistics, options and usage pages are classes of their own;
// the table pages are a list each. It hands every user event to the shell and shows what the
// shell decides; it decides nothing itself.
class MainWindow {
public:
    // How the window reaches the world outside it; tests replace these.
    using Options = MainWindowOptions;

    explicit MainWindow(Platform& platform);
    MainWindow(Platform& platform, Options options);
    ~MainWindow();

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return window_; }
    // ShowMainForm: false when the socket layer could not start: no window, the program ends.
    bool ShowMainForm() const { return showMainForm_; }
    void Show(int showCommand);
    // Runs the message loop until the program ends; returns the exit code.
    int RunMessageLoop();

private:
    friend class Win32WindowPort;
    // The tests reach the window's parts through it.
    friend struct MainWindowTestAccess;

    MainShell& Shell() { return *shell_; }
    ReportListView& View(ShellList list);
    StatusBar& Bar() { return *statusBar_; }
    TrayIcon& Tray() { return *tray_; }
    WindowMenus& Menus() { return *menus_; }
    HWND PageControl() const;
    int VisiblePage() const;
    // Shows a page without handing the change to the shell.
    void ShowPage(int page);

    // Translates and dispatches one message of a loop.
    void DispatchOne(MSG& message);
    // Lets the waiting messages through once.
    void ProcessPendingMessages();

    // FormDestroy: writes the settings as the window closes, once; the destructor does it too.
    void FormDestroy();

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Building the window (main_window_layout.cpp).
    void CreateControls();
    void CreatePages();
    void Layout();
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous page, as if its tab was chosen.
    void ChooseNeighbourPage(bool backwards);
    // A length of the 96-dpi design at the window's dpi.
    int Scale(int pixels) const;

    // Events (main_window_events.cpp).
    void OnCommand(int id, int code);
    LRESULT OnNotify(NMHDR& header);
    void OnTrayIcon(UINT mouseMessage);
    void OnActivate(WPARAM wParam, LPARAM lParam);
    void OnMenuSelect(int id, UINT flags, HMENU menu);
    void OnContextMenu(HWND control, POINT at);
    void ReflectCommand(CommandId command);
    void ReflectAll();
    void ShowFromOutside();
    void ShowPopupMenu(HMENU menu, POINT at);
    // Runs a handler so that no failure leaves it: a failure goes to the error display.
    void Guarded(const std::function<void()>& handler);
    bool IsOwnWindow(HWND window) const;
    // Hands the connection page's extra columns' widths to the shell, when the page exists.
    void StoreExtraColumnWidths();

    // FormCreate: the settings read and the window placed as they say, before it shows.
    void FormCreate();
    EndFacts EndFactsNow() const;

    Platform& platform_;
    Options options_;
    std::unique_ptr<Collator> collator_;
    Win32WindowPort port_{*this};
    std::unique_ptr<MainShell> shell_;

    HWND window_ = nullptr;

    std::unique_ptr<WindowResources> resources_;

    std::unique_ptr<WindowMenus> menus_;
    std::unique_ptr<ToolBar> toolBar_;
    std::unique_ptr<StatusBar> statusBar_;
    std::unique_ptr<PageTabs> tabs_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<MessageLoop> loop_;
    std::array<std::unique_ptr<ReportListView>, kShellListCount> views_;
    std::unique_ptr<ConnectionPage> connectionPage_;
    std::unique_ptr<StatisticsPage> statisticsPage_;
    std::unique_ptr<OptionsPage> optionsPage_;
    std::unique_ptr<UsagePageView> usagePage_;

    // The dots per inch the window was made for.
    int dpi_ = 96;
    UINT taskbarCreatedMessage_ = 0;
    bool showMainForm_ = true;
    bool minimized_ = false;
    bool maximizedAtStart_ = false;
};

}  // namespace konnexa
