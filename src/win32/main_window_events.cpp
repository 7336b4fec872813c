// What the person does with the window, handed to the shell; and what the shell decided,
// shown in the menus, the toolbar and the options page's check boxes.
#include <windows.h>

#include <commctrl.h>

#include "win32/connection_page.h"
#include "win32/control_ids.h"
#include "win32/main_window.h"
#include "win32/menus.h"
#include "win32/options_page.h"
#include "win32/page_tabs.h"
#include "win32/report_list_view.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"

namespace konnexa {

void MainWindow::OnCommand(int id, int code) {
    if (const auto command = CommandOfControlId(id)) {
        // Menus (code 0), shortcuts (code 1) and toolbar buttons.
        Guarded([this, command] { shell_->Execute(*command); });
        // A check button turns itself; it shows the command's check again.
        ReflectCommand(*command);
        return;
    }
    if (const auto bound = OptionsPage::CommandOfBox(id)) {
        // The options page's check boxes run their commands as the menus do.
        if (code == BN_CLICKED) {
            Guarded([this, bound] { shell_->Execute(*bound); });
            ReflectCommand(*bound);
        }
        return;
    }
    if (optionsPage_ && optionsPage_->OnCommand(id, code)) {
        return;
    }
    if (connectionPage_) {
        connectionPage_->OnCommand(id, code);
    }
}

LRESULT MainWindow::OnNotify(NMHDR& header) {
    if (tabs_ && header.hwndFrom == tabs_->Handle() && header.code == TCN_SELCHANGE) {
        const int page = VisiblePage();
        tabs_->ShowControls(page);
        Guarded([this, page] { shell_->PageChanged(page); });
        return 0;
    }
    if (toolBar_ && header.hwndFrom == toolBar_->Handle() && header.code == TBN_HOTITEMCHANGE) {
        const auto& change = reinterpret_cast<const NMTBHOTITEM&>(header);
        if ((change.dwFlags & HICF_LEAVING) == 0) {
            if (const auto hint = toolBar_->HintOf(change.idNew)) {
                Guarded([this, &hint] { shell_->HintShown(*hint); });
            }
        }
        return 0;
    }
    if (connectionPage_ && connectionPage_->OnNotify(header)) {
        return 0;
    }
    for (auto& view : views_) {
        LRESULT result = 0;
        if (view && view->OnNotify(header, result)) {
            return result;
        }
    }
    return 0;
}

void MainWindow::ChooseNeighbourPage(bool backwards) {
    const int page = (VisiblePage() + (backwards ? kWindowPageCount - 1 : 1)) % kWindowPageCount;
    tabs_->Select(page);
    tabs_->Focus(page);
    Guarded([this, page] { shell_->PageChanged(page); });
}

void MainWindow::OnTrayIcon(UINT mouseMessage) {
    switch (mouseMessage) {
        case WM_LBUTTONUP:
            Guarded([this] { shell_->TrayClicked(); });
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU: {
            POINT at{};
            GetCursorPos(&at);
            // The menu closes when the person clicks elsewhere only while the window is the
            // foreground one.
            SetForegroundWindow(window_);
            ShowPopupMenu(menus_->PopupMenu3(), at);
            PostMessageW(window_, WM_NULL, 0, 0);
            break;
        }
        default:
            break;
    }
}

bool MainWindow::IsOwnWindow(HWND window) const {
    if (window == nullptr || window == window_) {
        return false;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId == GetCurrentProcessId();
}

void MainWindow::OnActivate(WPARAM wParam, LPARAM lParam) {
    const auto other = reinterpret_cast<HWND>(lParam);
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (IsOwnWindow(other)) {
            shell_->Cycle().Activation().OwnWindowActivated();
        }
        return;
    }
    if (HIWORD(wParam) != 0) {
        return;  // activated while minimised: nothing shows yet
    }
    if (IsOwnWindow(other)) {
        // Back from one of the program's own windows: no refresh.
        shell_->Cycle().Activation().OwnWindowClosed();
    }
    Guarded([this] { shell_->Activated(); });
}

void MainWindow::OnMenuSelect(int id, UINT flags, HMENU menu) {
    if (flags == 0xFFFF && menu == nullptr) {
        return;  // the menu closed
    }
    // The entry's hint, empty for a submenu or an entry without one.
    const std::string hint = (flags & MF_POPUP) != 0 ? std::string() : menus_->HintOf(id);
    Guarded([this, &hint] { shell_->HintShown(hint); });
}

void MainWindow::OnContextMenu(HWND control, POINT at) {
    const bool hasMenu = control == View(ShellList::Connections).Handle() ||
                         control == View(ShellList::Adapters).Handle() ||
                         control == View(ShellList::Routes).Handle();
    if (!hasMenu) {
        return;
    }
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: at the list's upper left corner.
        RECT bounds{};
        GetWindowRect(control, &bounds);
        at = {bounds.left + 8, bounds.top + 8};
    }
    ShowPopupMenu(menus_->PopupMenu1(), at);
}

void MainWindow::ShowPopupMenu(HMENU menu, POINT at) {
    if (menu != nullptr) {
        TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr);
    }
}

void MainWindow::ReflectCommand(CommandId command) {
    if (menus_) {
        menus_->Reflect(command);
    }
    if (toolBar_) {
        toolBar_->Reflect(command);
    }
    if (optionsPage_) {
        optionsPage_->ReflectCommand(command);
    }
}

void MainWindow::ReflectAll() {
    for (int index = 0; index < CommandTable::Count(); ++index) {
        ReflectCommand(CommandTable::At(index));
    }
}

void MainWindow::ShowFromOutside() {
    // Back from the notification area or the taskbar; restoring hands the change to the shell
    // like any other restore.
    if (IsWindowVisible(window_) == FALSE) {
        ShowWindow(window_, SW_SHOW);
    }
    if (IsIconic(window_) != FALSE) {
        ShowWindow(window_, SW_RESTORE);
    }
    BringWindowToTop(window_);
    SetForegroundWindow(window_);
}

}  // namespace konnexa
