/*
 * Builds the program's main window, routes its messages to the shell, and tears it down again. The
 * constructor creates the collator and the shell, registers the class and creates the window. It
 * then installs WindowProc, builds the controls and runs FormCreate, which applies the shell's
 * start placement. WindowProc finds the instance through GWLP_USERDATA and passes each message to
 * Handle. Handle hands user and timer events to the shell, mostly through Guarded, so a failure
 * goes to the shell's error display instead of leaving the procedure. Teardown reverses
 * construction: settings are written once, the resolver stops posting, timers stop and the list
 * adapters are released before the window is destroyed.
 */
#include "win32/main_window.h"

#include <commctrl.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "monitor/report_list.h"
#include "platform/lookup_worker_pool.h"
#include "platform/platform.h"
#include "platform/windows/get_name_info_resolver.h"
#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"
#include "texts/window.h"
#include "win32/connection_page.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/divider.h"
#include "win32/instance.h"
#include "win32/menus.h"
#include "win32/message_loop.h"
#include "win32/options_page.h"
#include "win32/page_host.h"
#include "win32/page_tabs.h"
#include "win32/report_list_view.h"
#include "win32/statistics_page.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"
#include "win32/usage_page_view.h"
#include "win32/window_facts.h"
#include "win32/window_resources.h"
#include "win32/windows_collator.h"

namespace konnexa {

namespace {

// Posted to itself after the first showing, so that the first refresh comes after the window
// has been drawn.
constexpr UINT kFirstShownMessage = WM_APP + 3;

// The designed place of the window and the size of its inside.
constexpr int kDesignedLeft = kDesignedBounds.left;
constexpr int kDesignedTop = kDesignedBounds.top;
constexpr int kDesignedClientWidth = kDesignedBounds.width;
constexpr int kDesignedClientHeight = kDesignedBounds.height;
#ifndef WM_DPICHANGED
// Defined only when the headers lack it, with the value the system sends, so the switch in Handle
// can still name the message.
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif
// WS_CLIPCHILDREN stops the window from painting over its child controls; the same style goes to
// AdjustWindowRectEx so the computed outer size matches the window created.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

}  // namespace

// Delegates to the full constructor with default-constructed options, which then pass through
// WithDefaults like any others.
MainWindow::MainWindow(Platform& platform) : MainWindow(platform, Options()) {}

MainWindow::MainWindow(Platform& platform, Options options)
    : platform_(platform), options_(WithDefaults(std::move(options))) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    // Must run before CreateControls makes the lists, tabs, toolbar and status bar, whose window
    // classes these flags register.
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    collator_ = std::make_unique<WindowsCollator>();
    // The shell keeps references to the collator and the port, so collator_ is built first; port_
    // is declared before shell_ and is therefore already constructed.
    shell_ = std::make_unique<MainShell>(port_, platform_, *collator_, *options_.paths);

    // Read before the window exists, so the resources and the scaled client size below use the
    // same dpi.
    dpi_ = win32::DpiOf(nullptr);
    resources_ = std::make_unique<WindowResources>(dpi_);
    if (!resources_->RegisterWindowClass()) {
        throw std::runtime_error(std::string(texts::kMainWindowFailed));
    }

    // The client size of the 96-dpi design scaled to dpi_, so at 144 dpi it comes out half as
    // large again.
    RECT frame{0, 0, Scale(kDesignedClientWidth), Scale(kDesignedClientHeight)};
    // CreateWindowExW takes the outer size, so the rectangle grows by the frame and, with TRUE, a
    // menu bar, although the menu is only attached later in CreateControls.
    AdjustWindowRectEx(&frame, kWindowStyle, TRUE, 0);
    // An off-screen window stays at -32000 even after FormCreate, which skips the saved bounds in
    // that case.
    const int left = options_.offScreen ? -32000 : kDesignedLeft;
    const int top = options_.offScreen ? -32000 : kDesignedTop;
    const std::wstring title = WideFromUtf8(texts::kApplicationTitle);
    window_ = CreateWindowExW(0, kMainWindowClass, title.c_str(), kWindowStyle, left, top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        throw std::runtime_error(std::string(texts::kMainWindowFailed));
    }
    // USERDATA is set before the procedure is swapped, so WindowProc finds this from its first
    // message; messages sent during CreateWindowExW went to the class's own procedure.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::WindowProc));

    // Explorer broadcasts this registered message when the taskbar is recreated; registration
    // failure leaves 0, which the default case in Handle screens out.
    taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
    // The controls must exist before FormCreate, which reads the connection list's handle, sets
    // its column widths and lays out every page.
    CreateControls();
    FormCreate();
}

MainWindow::~MainWindow() {
    // Runs first, while the window and the lists still exist, because the end facts are read from
    // them.
    FormDestroy();
    if (auto* pool = dynamic_cast<LookupWorkerPool*>(platform_.resolver.get())) {
        // A null target stops the resolver from posting answers to a window that is about to go
        // away.
        PostAnswersTo(*pool, nullptr);
    }
    tray_.reset();
    if (window_ != nullptr) {
        // Killing the timers first keeps WM_TIMER from reaching Handle while the parts it calls
        // are being released.
        KillTimer(window_, Win32WindowPort::kRefreshTimerId);
        KillTimer(window_, Win32WindowPort::kSampleTimerId);
        KillTimer(window_, Win32WindowPort::kFadeTimerId);
        // The lists' controls go with the window; their adapters let go of the lists first.
        for (auto& view : views_) {
            view.reset();
        }
        // With USERDATA cleared, the messages DestroyWindow sends go to DefWindowProcW and not to
        // this object, which is being destroyed.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void MainWindow::FormCreate() {
    // The start facts combine the window, the connection list control and the shell's connection
    // list.
    const StartFacts facts =
        CollectStartFacts(window_, View(ShellList::Connections).Handle(),
                          shell_->List(ShellList::Connections), options_.offScreen);
    const StartPlacement placement = shell_->FormCreate(facts);
    if (!placement.caption.empty()) {
        SetWindowTextW(window_, WideFromUtf8(placement.caption).c_str());
    }
    // Saved bounds are applied only to an on-screen window; the maximized state is held back and
    // applied by Show.
    if (placement.bounds && !options_.offScreen) {
        const WindowRect& rect = *placement.bounds;
        SetWindowPos(window_, nullptr, rect.left, rect.top, rect.width, rect.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Show turns the caller's show command into SW_SHOWMAXIMIZED when this is set.
    maximizedAtStart_ = placement.maximized;
    // The connection page's options came with the settings.
    connectionPage_->ShowView();
    ReportListView& connectionView = View(ShellList::Connections);
    // Widths are applied by column index, in the order the placement lists them.
    for (std::size_t column = 0; column < placement.columnWidths.size(); ++column) {
        ListView_SetColumnWidth(connectionView.Handle(), static_cast<int>(column),
                                placement.columnWidths[column]);
    }
    if (auto* pool = dynamic_cast<LookupWorkerPool*>(platform_.resolver.get())) {
        // From here on the resolver posts its answers to this window.
        PostAnswersTo(*pool, window_);
    }
    // The selected page's controls are shown before Layout places them and ReflectAll brings
    // menus, toolbar and check boxes in line with the command states.
    tabs_->ShowControls(VisiblePage());
    Layout();
    ReflectAll();
    // When the shell says not to show the form, the warning gets no owner window, ShowMainForm
    // then returns false, and the program is ended.
    if (!placement.showMainForm) {
        showMainForm_ = false;
        options_.showWarning(nullptr, placement.warning);
        port_.EndProgram();
    }
}

// A missing first list yields a null handle rather than a dereference.
EndFacts MainWindow::EndFactsNow() const {
    return CollectEndFacts(window_, views_[0] ? views_[0]->Handle() : nullptr,
                           shell_->List(ShellList::Connections));
}

void MainWindow::FormDestroy() {
    // Nothing is written without a shell or a window, or once the shell reports itself destroyed;
    // WM_ENDSESSION checks the same flag.
    if (shell_ == nullptr || shell_->Destroyed() || window_ == nullptr) {
        return;
    }
    // FormDestroy is called from the destructor, so no exception may leave it; one escaping a
    // destructor would terminate the process.
    try {
        StoreExtraColumnWidths();
        shell_->FormDestroy(EndFactsNow());
    } catch (const std::exception&) {
        // Settings that cannot be written are lost; the program still ends cleanly.
    }
}

void MainWindow::StoreExtraColumnWidths() {
    if (connectionPage_) {
        connectionPage_->StoreExtraColumnWidths();
    }
}

void MainWindow::Show(int showCommand) {
    // A start maximized by the settings overrides whatever show command the caller passes.
    ShowWindow(window_, maximizedAtStart_ ? SW_SHOWMAXIMIZED : showCommand);
    UpdateWindow(window_);
    // The message is posted rather than handled here, so FormActivate runs from the message loop
    // after Show has returned.
    if (shell_->WindowShown()) {
        PostMessageW(window_, kFirstShownMessage, 0, 0);
    }
}

ReportListView& MainWindow::View(ShellList list) {
    // Unchecked index and dereference: the list must have been created by CreatePages.
    return *views_[static_cast<std::size_t>(list)];
}

HWND MainWindow::PageControl() const {
    return tabs_->Handle();
}

int MainWindow::VisiblePage() const {
    return tabs_->Visible();
}

void MainWindow::ShowPage(int page) {
    // Selecting through the tabs directly sends no notification to the shell, unlike
    // ChooseNeighbourPage.
    if (page != VisiblePage()) {
        tabs_->Select(page);
    }
}

void MainWindow::DispatchOne(MSG& message) {
    loop_->DispatchOne(message);
}

int MainWindow::RunMessageLoop() {
    return loop_->Run();
}

void MainWindow::ProcessPendingMessages() {
    loop_->ProcessPending();
}

void MainWindow::Guarded(const std::function<void()>& handler) {
    RunGuarded(*shell_, handler);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // USERDATA is null before the constructor sets it and after the destructor clears it; those
    // messages get default handling.
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // LOWORD is the control or menu id and HIWORD the notification code, 0 for menus and 1
            // for accelerators.
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
        case WM_HSCROLL:
            if (optionsPage_) {
                optionsPage_->OnScroll(reinterpret_cast<HWND>(lParam));
            }
            return 0;
        case WM_SIZE:
            // The shell hears Minimized once per change; repeated minimized WM_SIZE messages are
            // swallowed, and Layout is skipped while the client area is empty.
            if (wParam == SIZE_MINIMIZED) {
                if (!minimized_) {
                    minimized_ = true;
                    Guarded([this] { shell_->Minimized(); });
                }
                return 0;
            }
            // The first size message after a minimize tells the shell about the restore before the
            // controls are laid out again.
            if (minimized_) {
                minimized_ = false;
                Guarded([this] { shell_->Restored(); });
            }
            Layout();
            return 0;
        case WM_SETFOCUS:
            if (tabs_) {
                tabs_->Focus(VisiblePage());
            }
            return 0;
        case WM_ACTIVATEAPP:
            // FALSE means another application is being activated; the break still lets
            // DefWindowProcW process the message.
            if (wParam == FALSE) {
                shell_->Cycle().Activation().ProgramDeactivated();
            }
            break;
        case WM_ACTIVATE:
            // After OnActivate the message reaches DefWindowProcW, whose focus handling leads to
            // WM_SETFOCUS and so to the visible page.
            OnActivate(wParam, lParam);
            break;
        case WM_TIMER:
            // Timers with other ids are ignored but still return 0.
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
            // A failing handler leaves close false, so the window stays open.
            Guarded([this, &close] { close = shell_->CloseRequested(); });
            if (close) {
                // The main window closing ends the program; it is destroyed on the way out.
                port_.EndProgram();
            }
            // Returning 0 keeps DefWindowProcW from destroying the window here; the destructor
            // does that.
            return 0;
        }
        case WM_DPICHANGED: {
            // The window takes the size the system proposes on the other screen.
            const RECT& proposed = *reinterpret_cast<const RECT*>(lParam);
            // lParam points to the rectangle the system suggests for the new dpi.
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
            // wParam is TRUE only when the session really ends; the Destroyed check keeps the
            // settings from being written twice.
            if (wParam != FALSE && !shell_->Destroyed()) {
                // The process may end as soon as this returns: the settings are written now.
                Guarded([this] {
                    StoreExtraColumnWidths();
                    shell_->SessionEnding(EndFactsNow());
                });
            }
            return 0;
        case WM_INITMENUPOPUP:
            // Menus show the states of the page showing.
            Guarded([this] { shell_->ACLUpdate(); });
            // The menus are reflected even when the update pass fails inside Guarded.
            menus_->ReflectAll();
            return 0;
        case WM_MENUSELECT:
            OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
            return 0;
        case WM_CONTEXTMENU:
            // The short casts keep negative coordinates on screens left of or above the primary
            // one; (-1, -1) marks a keyboard request.
            OnContextMenu(
                reinterpret_cast<HWND>(wParam),
                POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        // The connection list is flushed after the names arrive so the new host names show.
        case kHostNameReplyMessage:
            Guarded([this] {
                shell_->HostNamesArrived();
                View(ShellList::Connections).Flush();
            });
            return 0;
        case kTrayIconMessage:
            // LOWORD of lParam carries the mouse message of the tray icon's callback.
            OnTrayIcon(LOWORD(lParam));
            return 0;
        case kShowFromOutsideMessage:
            ShowFromOutside();
            return 0;
        case kDividerMovedMessage:
            if (statisticsPage_) {
                // wParam identifies the divider and lParam the point it was dropped at.
                statisticsPage_->DividerMoved(
                    static_cast<int>(wParam),
                    POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                    tabs_->Area());
            }
            return 0;
        case kFirstShownMessage:
            // FormActivate: the first refresh, once the window shows.
            Guarded([this] { shell_->FormActivate(); });
            return 0;
        default:
            // Without the 0 check a failed registration would match WM_NULL, which OnTrayIcon
            // posts after the tray menu closes.
            if (message == taskbarCreatedMessage_ && message != 0 && tray_) {
                tray_->TaskbarCreated();
                return 0;
            }
            break;
    }
    // Every case that breaks, and every message not handled above, gets default processing.
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace konnexa
