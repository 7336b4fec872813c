#include "win32/main_window.h"

#include <commctrl.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "monitor/report_list.h"
#include "platform/lookup_worker_pool.h"
#include "platform/platform.h"
#include "platform/windows/get_name_info_resolver.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"
#include "texts/window.h"
#include "usage/usage_store.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/dialogs/dialogs.h"
#include "win32/divider.h"
#include "win32/instance.h"
#include "win32/menus.h"
#include "win32/report_list_view.h"
#include "win32/settings_path.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"
#include "win32/windows_collator.h"

namespace konnexa {

namespace {

// Posted to itself after the first showing, so that the first refresh comes after the window
// has been drawn.
constexpr UINT kFirstShownMessage = WM_APP + 3;
// A key message's previous key state: the key was down already (a repeat).
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;

// The designed place of the window and the size of its inside.
constexpr int kDesignedLeft = kDesignedBounds.left;
constexpr int kDesignedTop = kDesignedBounds.top;
constexpr int kDesignedClientWidth = kDesignedBounds.width;
constexpr int kDesignedClientHeight = kDesignedBounds.height;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

MainWindow::Options WithDefaults(MainWindow::Options options) {
    if (!options.showError) {
        options.showError = [](HWND owner, std::string_view message) {
            win32::ShowErrorDisplay(owner, message);
        };
    }
    if (!options.showWarning) {
        options.showWarning = [](HWND owner, std::string_view message) {
            win32::ShowWarning(owner, message, 0);
        };
    }
    if (!options.askMessage) {
        options.askMessage = [](HWND owner, std::string_view text, MessageKind kind,
                                MessageButtons buttons) {
            return win32::MessageDialog(owner, text, kind, buttons);
        };
    }
    if (!options.askSaveFileName) {
        options.askSaveFileName = [](HWND owner, const SaveFileQuestion& question) {
            return win32::AskSaveFileName(owner, question);
        };
    }
    if (!options.paths) {
        // The firewall's control panel applet opens through its file type like any document.
        // The user guide is installed beside the program.
        options.paths = ShellPaths{ProgramSettingsFilePath(),
                                   DocumentsFolder(),
                                   ProgramFolder(),
                                   {"firewall.cpl"},
                                   {ProgramFolder() + "Handbuch.txt"},
                                   DefaultUsageDatabasePath()};
    }
    return options;
}

bool RegisterWindowClass(HICON icon, HICON smallIcon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kMainWindowClass, &windowClass) != FALSE) {
        return true;
    }
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

WindowRect RectOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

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

std::vector<WindowRect> ScreenAreas() {
    std::vector<WindowRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitorArea, reinterpret_cast<LPARAM>(&areas));
    if (areas.empty()) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        areas.push_back(RectOf(work));
    }
    return areas;
}

}  // namespace

MainWindow::MainWindow(Platform& platform) : MainWindow(platform, Options()) {}

MainWindow::MainWindow(Platform& platform, Options options)
    : platform_(platform), options_(WithDefaults(std::move(options))) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    collator_ = std::make_unique<WindowsCollator>();
    shell_ = std::make_unique<MainShell>(port_, platform_, *collator_, *options_.paths);

    dpi_ = win32::DpiOf(nullptr);
    CreateFonts();
    LoadImages();
    if (!RegisterWindowClass(icon_.Get(), smallIcon_.Get())) {
        throw std::runtime_error(std::string(texts::kMainWindowFailed));
    }

    RECT frame{0, 0, Scale(kDesignedClientWidth), Scale(kDesignedClientHeight)};
    AdjustWindowRectEx(&frame, kWindowStyle, TRUE, 0);
    const int left = options_.offScreen ? -32000 : kDesignedLeft;
    const int top = options_.offScreen ? -32000 : kDesignedTop;
    const std::wstring title = WideFromUtf8(texts::kApplicationTitle);
    window_ = CreateWindowExW(0, kMainWindowClass, title.c_str(), kWindowStyle, left, top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        throw std::runtime_error(std::string(texts::kMainWindowFailed));
    }
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::WindowProc));

    taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
    CreateControls();
    FormCreate();
}

MainWindow::~MainWindow() {
    FormDestroy();
    if (auto* pool = dynamic_cast<LookupWorkerPool*>(platform_.resolver.get())) {
        PostAnswersTo(*pool, nullptr);
    }
    tray_.reset();
    if (window_ != nullptr) {
        KillTimer(window_, Win32WindowPort::kRefreshTimerId);
        KillTimer(window_, Win32WindowPort::kSampleTimerId);
        KillTimer(window_, Win32WindowPort::kFadeTimerId);
        // The lists' controls go with the window; their adapters let go of the lists first.
        for (auto& view : views_) {
            view.reset();
        }
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void MainWindow::FormCreate() {
    StartFacts facts;
    RECT bounds{};
    GetWindowRect(window_, &bounds);
    facts.designedBounds = RectOf(bounds);
    if (options_.offScreen) {
        facts.designedBounds.left = kDesignedLeft;
        facts.designedBounds.top = kDesignedTop;
    }
    facts.screenAreas = ScreenAreas();
    const HWND list = View(ShellList::Connections).Handle();
    const ReportList& connections = shell_->List(ShellList::Connections);
    for (int column = 0; column < static_cast<int>(connections.ColumnCount()); ++column) {
        facts.columnWidths.push_back(ListView_GetColumnWidth(list, column));
    }

    const StartPlacement placement = shell_->FormCreate(facts);
    if (!placement.caption.empty()) {
        SetWindowTextW(window_, WideFromUtf8(placement.caption).c_str());
    }
    if (placement.bounds && !options_.offScreen) {
        const WindowRect& rect = *placement.bounds;
        SetWindowPos(window_, nullptr, rect.left, rect.top, rect.width, rect.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    maximizedAtStart_ = placement.maximized;
    // The connection page's options came with the settings.
    ShowConnectionView();
    ReportListView& connectionView = View(ShellList::Connections);
    for (std::size_t column = 0; column < placement.columnWidths.size(); ++column) {
        ListView_SetColumnWidth(connectionView.Handle(), static_cast<int>(column),
                                placement.columnWidths[column]);
    }
    if (auto* pool = dynamic_cast<LookupWorkerPool*>(platform_.resolver.get())) {
        PostAnswersTo(*pool, window_);
    }
    ShowPageControls(VisiblePage());
    Layout();
    ReflectAll();
    if (!placement.showMainForm) {
        showMainForm_ = false;
        options_.showWarning(nullptr, placement.warning);
        port_.EndProgram();
    }
}

EndFacts MainWindow::CollectEndFacts() const {
    EndFacts facts;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(window_, &placement);
    facts.bounds = RectOf(placement.rcNormalPosition);
    facts.windowState = IsIconic(window_) != FALSE ? 1 : (IsZoomed(window_) != FALSE ? 2 : 0);
    const HWND list = views_[0] ? views_[0]->Handle() : nullptr;
    const ReportList& connections = shell_->List(ShellList::Connections);
    for (int column = 0; column < static_cast<int>(connections.ColumnCount()); ++column) {
        facts.columnWidths.push_back(list != nullptr ? ListView_GetColumnWidth(list, column)
                                                     : connections.Column(column).width);
    }
    return facts;
}

void MainWindow::FormDestroy() {
    if (shell_ == nullptr || shell_->Destroyed() || window_ == nullptr) {
        return;
    }
    try {
        StoreExtraColumnWidths();
        shell_->FormDestroy(CollectEndFacts());
    } catch (const std::exception&) {
        // Settings that cannot be written are lost; the program still ends cleanly.
    }
}

void MainWindow::ThroughputChanged() {
    if (graph_ != nullptr) {
        graph_->Changed();
    }
}

void MainWindow::Show(int showCommand) {
    ShowWindow(window_, maximizedAtStart_ ? SW_SHOWMAXIMIZED : showCommand);
    UpdateWindow(window_);
    if (shell_->WindowShown()) {
        PostMessageW(window_, kFirstShownMessage, 0, 0);
    }
}

ReportListView& MainWindow::View(ShellList list) {
    return *views_[static_cast<std::size_t>(list)];
}

int MainWindow::VisiblePage() const {
    const auto page = static_cast<int>(SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0));
    return page < 0 ? PageOptions : page;
}

void MainWindow::ShowPage(int page) {
    if (page == VisiblePage()) {
        return;
    }
    SendMessageW(pageControl_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    ShowPageControls(page);
}

bool MainWindow::TranslateShortcut(MSG& message) {
    const bool inWindow = message.hwnd == window_ || IsChild(window_, message.hwnd) != FALSE;
    if (inWindow && message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) < 0) {
        ChooseNeighbourPage(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    if (!inWindow) {
        return false;
    }
    // The Alt key let go after an Alt shortcut does not open the menu bar: the key in between
    // went to the shortcut, not to the window.
    const bool altKey = message.wParam == VK_MENU;
    if (altKey && (message.message == WM_SYSKEYUP || message.message == WM_KEYUP) &&
        std::exchange(altShortcutTaken_, false)) {
        return true;
    }
    if (altKey && message.message == WM_SYSKEYDOWN && (message.lParam & kKeyWasDown) == 0) {
        // A fresh press: a shortcut's release that went to another window is forgotten.
        altShortcutTaken_ = false;
    }
    if (accelerators_) {
        // Marked before the command runs: a page's refresh lets the waiting messages through,
        // and the Alt key's release may be among them.
        const bool taken = std::exchange(altShortcutTaken_, message.message == WM_SYSKEYDOWN);
        if (TranslateAcceleratorW(window_, accelerators_.Get(), &message) != 0) {
            return true;
        }
        altShortcutTaken_ = taken;
    }
    return false;
}

void MainWindow::DispatchOne(MSG& message) {
    if (TranslateShortcut(message)) {
        return;
    }
    // Tab moves between the options page's controls.
    if (panel1_ != nullptr && IsChild(panel1_, message.hwnd) != FALSE &&
        IsDialogMessageW(panel1_, &message) != FALSE) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int MainWindow::RunMessageLoop() {
    MSG message{};
    for (;;) {
        // The update pass runs whenever the program is about to wait.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) == FALSE) {
            Guarded([this] { shell_->ACLUpdate(); });
        }
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            return static_cast<int>(message.wParam);
        }
        if (result == -1) {
            return 0;
        }
        DispatchOne(message);
    }
}

void MainWindow::ProcessPendingMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            // The loop that runs the program is to see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        DispatchOne(message);
    }
}

void MainWindow::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        shell_->Cycle().ShowFailure(failure);
    } catch (...) {
        shell_->Cycle().ShowFailure(std::runtime_error(""));
    }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lParam) == trackBar_) {
                OnTrackBar();
            }
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                if (!minimized_) {
                    minimized_ = true;
                    Guarded([this] { shell_->Minimized(); });
                }
                return 0;
            }
            if (minimized_) {
                minimized_ = false;
                Guarded([this] { shell_->Restored(); });
            }
            Layout();
            return 0;
        case WM_SETFOCUS:
            FocusPage(VisiblePage());
            return 0;
        case WM_ACTIVATEAPP:
            if (wParam == FALSE) {
                shell_->Cycle().Activation().ProgramDeactivated();
            }
            break;
        case WM_ACTIVATE:
            OnActivate(wParam, lParam);
            break;
        case WM_TIMER:
            if (wParam == Win32WindowPort::kRefreshTimerId) {
                Guarded([this] { shell_->TimerFired(); });
            } else if (wParam == Win32WindowPort::kSampleTimerId) {
                Guarded([this] { shell_->SampleTimerFired(); });
            } else if (wParam == Win32WindowPort::kFadeTimerId) {
                Guarded([this] { shell_->FadeTimerFired(); });
            }
            return 0;
        case WM_CLOSE: {
            bool close = false;
            Guarded([this, &close] { close = shell_->CloseRequested(); });
            if (close) {
                // The main window closing ends the program; it is destroyed on the way out.
                port_.EndProgram();
            }
            return 0;
        }
        case WM_DPICHANGED: {
            // The window takes the size the system proposes on the other screen.
            const RECT& proposed = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, proposed.left, proposed.top,
                         proposed.right - proposed.left, proposed.bottom - proposed.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_QUERYENDSESSION:
            // The session may end: the close query is not asked, as "Konnexa beenden" does not
            // ask it either, so the tray option never holds the session up.
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE && !shell_->Destroyed()) {
                // The process may end as soon as this returns: the settings are written now.
                Guarded([this] {
                    StoreExtraColumnWidths();
                    shell_->SessionEnding(CollectEndFacts());
                });
            }
            return 0;
        case WM_INITMENUPOPUP:
            // Menus show the states of the page showing.
            Guarded([this] { shell_->ACLUpdate(); });
            menus_->ReflectAll();
            return 0;
        case WM_MENUSELECT:
            OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(
                reinterpret_cast<HWND>(wParam),
                POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        case kHostNameReplyMessage:
            Guarded([this] {
                shell_->HostNamesArrived();
                View(ShellList::Connections).Flush();
            });
            return 0;
        case kTrayIconMessage:
            OnTrayIcon(LOWORD(lParam));
            return 0;
        case kShowFromOutsideMessage:
            ShowFromOutside();
            return 0;
        case kDividerMovedMessage:
            DividerMoved(static_cast<int>(wParam), POINT{static_cast<short>(LOWORD(lParam)),
                                                         static_cast<short>(HIWORD(lParam))});
            return 0;
        case kFirstShownMessage:
            Guarded([this] { shell_->FormActivate(); });
            return 0;
        default:
            if (message == taskbarCreatedMessage_ && message != 0 && tray_) {
                tray_->TaskbarCreated();
                return 0;
            }
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace konnexa
