#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main_shell.h"
#include "shell/message_kinds.h"
#include "shell/window_port.h"
#include "win32/gui_handles.h"
#include "win32/report_list_view.h"
#include "win32/throughput_graph_pane.h"
#include "win32/win32_window_port.h"
#include "win32/window_proc_hook.h"

namespace konnexa {

struct Platform;
class Collator;
class ReportListView;
class StatusBar;
class ToolBar;
class TrayIcon;
class WindowMenus;

// The program's one window, TMainForm: seven pages in a tab control with owner-data lists over
// the shell's report lists, the toolbar, the menus and popup menus, the four-part status bar,
// the statistics page with its dividers, the options page and the tray icon. It hands every
// user event to the shell and shows what the shell decides; it decides nothing itself.
class MainWindow {
public:
    // How the window reaches the world outside it; tests replace these.
    struct Options {
        // The standard error display.
        std::function<void(HWND owner, std::string_view message)> showError;
        // The warning at start when the socket layer cannot start.
        std::function<void(HWND owner, std::string_view message)> showWarning;
        // The program's message dialog; returns the MessageResult of the button.
        std::function<int(HWND owner, std::string_view text, MessageKind kind,
                          MessageButtons buttons)>
            askMessage;
        std::function<std::optional<std::string>(HWND owner, const SaveFileQuestion& question)>
            askSaveFileName;
        // Opens a folder, a file or an address with the desktop's handler.
        std::function<bool(std::string_view address)> openAddress;
        // Starts a program found on the search path.
        std::function<bool(std::string_view program)> startProgram;
        // Whether the desktop has a notification area.
        std::optional<bool> trayAvailable;
        // The settings file and the documents folder; from the user's folders when empty.
        std::optional<ShellPaths> paths;
        // Creates the window far outside the screens (tests).
        bool offScreen = false;
    };

    explicit MainWindow(Platform& platform);
    MainWindow(Platform& platform, Options options);
    ~MainWindow();

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return window_; }
    // False when the socket layer could not start: the window is not shown, the program ends.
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
    HWND PageControl() const { return pageControl_; }
    int VisiblePage() const;
    // Shows a page without handing the change to the shell.
    void ShowPage(int page);

    // One message of the loop: the shortcuts first. True when it was handled.
    bool TranslateShortcut(MSG& message);
    // Translates and dispatches one message of a loop.
    void DispatchOne(MSG& message);
    // Lets the waiting messages through once.
    void ProcessPendingMessages();

    // Writes the settings, once; the destructor does it too.
    void FormDestroy();

    // The shell's throughput graph changed: the statistics page draws it again.
    void ThroughputChanged();

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Building the window (main_window_layout.cpp).
    void CreateFonts();
    void LoadImages();
    void CreateControls();
    void CreatePages();
    void CreateOptionsPage();
    void CreateAccelerators();
    void Layout();
    void LayoutStatistics(const RECT& page);
    void FitStatisticsToLabels();
    void DividerMoved(int divider, POINT at);
    void CentrePanel1();
    void ShowPageControls(int page);
    // Gives the keyboard focus to the page's first control (its list, the options page's track
    // bar).
    void FocusPage(int page);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous page, as if its tab was chosen.
    void ChooseNeighbourPage(bool backwards);
    // The inside of the tab control, where the pages' controls lie, in the window's client
    // coordinates.
    RECT PageArea() const;
    HFONT Font() const;
    // A length of the 96-dpi design at the window's dpi, and a place given in such lengths.
    int Scale(int pixels) const;
    RECT Place(const WindowRect& place) const;

    // Events (main_window_events.cpp).
    void OnCommand(int id, int code);
    LRESULT OnNotify(NMHDR& header);
    void OnTrayIcon(UINT mouseMessage);
    void OnActivate(WPARAM wParam, LPARAM lParam);
    void OnMenuSelect(int id, UINT flags, HMENU menu);
    void OnContextMenu(HWND control, POINT at);
    void OnTrackBar();
    void ReflectCommand(CommandId command);
    void ReflectAll();
    void ShowSortMarks();
    // The connection page's view as the shell has it (connection_page.cpp): the rows its
    // filter names, the filter field's text, the extra columns, the counts and change line.
    void CreateFilterBar();
    void LayoutFilterBar(const RECT& page, int top);
    int FilterBarHeight() const;
    void ShowConnectionView();
    void ShowConnectionFilter();
    void ShowConnectionColumns();
    void ShowConnectionFacts();
    void StoreExtraColumnWidths();
    // The page grouped by process (connection_groups.cpp): the list's entries for the shell's
    // lines, how the list draws and follows them, and the keys and clicks on a line.
    std::vector<std::size_t> GroupedEntries();
    ReportListView::GroupLines ConnectionGroupLines();
    void ActOnConnectionLine(std::size_t line, LineAction action);
    // Notes what the item selected shows, to be found again in the lines built next.
    void NoteGroupSelection(std::optional<std::size_t> item);
    // Builds the lines anew from the list as it is, also when no row changed (the groups'
    // traffic sums did).
    void RegroupConnectionLines();
    void FocusConnectionFilter();
    static LRESULT FilterEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                  WPARAM wParam, LPARAM lParam);
    void SelectionChanged();
    void ShowFromOutside();
    void ShowPopupMenu(HMENU menu, POINT at);
    // Runs a handler so that no failure leaves it: a failure goes to the error display.
    void Guarded(const std::function<void()>& handler);
    bool IsOwnWindow(HWND window) const;
    static LRESULT LogFileEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                   WPARAM wParam, LPARAM lParam);

    // Settings and start.
    void FormCreate();
    EndFacts CollectEndFacts() const;

    Platform& platform_;
    Options options_;
    std::unique_ptr<Collator> collator_;
    Win32WindowPort port_{*this};
    std::unique_ptr<MainShell> shell_;

    HWND window_ = nullptr;
    HWND pageControl_ = nullptr;
    HWND panel1_ = nullptr;
    HWND trackBar_ = nullptr;
    HWND secondsLabel_ = nullptr;
    HWND autoRefreshBox_ = nullptr;
    HWND autosaveBox_ = nullptr;
    HWND appendBox_ = nullptr;
    HWND logFileEdit_ = nullptr;
    std::optional<WindowProcHook> logFileEditHook_;
    HWND logFileButton_ = nullptr;
    HWND filterCaption_ = nullptr;
    HWND filterEdit_ = nullptr;
    std::optional<WindowProcHook> filterEditHook_;
    HWND filterFacts_ = nullptr;
    // What is selected on the grouped page, as the shell finds it again in new lines.
    LineIdentity groupSelection_;
    // The controls of each page, shown while it is the visible one.
    std::array<std::vector<HWND>, kWindowPageCount> pageWindows_;

    UniqueGdiObject font_;
    UniqueGdiObject listFont_;
    UniqueImageList toolbarImages_;
    UniqueImageList listImages_;
    UniqueIcon icon_;
    UniqueIcon smallIcon_;
    UniqueAccelerators accelerators_;

    std::unique_ptr<WindowMenus> menus_;
    std::unique_ptr<ToolBar> toolBar_;
    std::unique_ptr<StatusBar> statusBar_;
    std::unique_ptr<ThroughputGraphPane> graph_;
    std::unique_ptr<TrayIcon> tray_;
    std::array<std::unique_ptr<ReportListView>, kShellListCount> views_;

    // The statistics page's dividers: the left half's width, the heights of the lists above
    // them (the designed ones when the page is made) and of the ICMP list (-1 until the first
    // layout gives it the designed room).
    int statisticsLeftWidth_ = 0;
    int statisticsLeftTop_ = 0;
    int statisticsTcpHeight_ = 0;
    int statisticsIcmpHeight_ = -1;
    std::array<HWND, 4> dividers_{};

    // The dots per inch the window was made for.
    int dpi_ = 96;
    UINT taskbarCreatedMessage_ = 0;
    bool showMainForm_ = true;
    bool minimized_ = false;
    bool maximizedAtStart_ = false;
    // An Alt shortcut was taken and the Alt key is yet to be let go.
    bool altShortcutTaken_ = false;
};

}  // namespace konnexa
