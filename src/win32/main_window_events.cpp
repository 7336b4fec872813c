// What the person does with the window, handed to the shell; and what the shell decided,
// shown in the menus, the toolbar, the check boxes and the connection list's header.
#include <windows.h>

#include <commctrl.h>

#include "platform/windows/wide_text.h"
#include "shell/connection_view.h"
#include "win32/control_ids.h"
#include "win32/main_window.h"
#include "win32/menus.h"
#include "win32/report_list_view.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"

namespace konnexa {

namespace {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return Utf8FromWide(text);
}

}  // namespace

void MainWindow::OnCommand(int id, int code) {
    if (const auto command = CommandOfControlId(id)) {
        // Menus (code 0), shortcuts (code 1) and toolbar buttons.
        Guarded([this, command] { shell_->Execute(*command); });
        // A check button turns itself; it shows the command's check again.
        ReflectCommand(*command);
        return;
    }
    switch (id) {
        case IdAutoRefreshBox:
        case IdAutosaveBox:
        case IdAppendBox:
            if (code == BN_CLICKED) {
                const CommandId bound = id == IdAutoRefreshBox ? CommandId::AutoRefresh
                                        : id == IdAutosaveBox  ? CommandId::Autosave
                                                               : CommandId::Append;
                Guarded([this, bound] { shell_->Execute(bound); });
                ReflectCommand(bound);
            }
            break;
        case IdLogFileButton:
            if (code == BN_CLICKED) {
                Guarded([this] { shell_->Button1Click(); });
            }
            break;
        case IdFilterEdit:
            if (code == EN_CHANGE) {
                const std::string text = WindowText(filterEdit_);
                Guarded([this, &text] { shell_->FilterEdited(text); });
            } else if (code == EN_SETFOCUS) {
                Guarded([this] {
                    shell_->FilterFieldEntered();
                    shell_->HintShown(FilterFieldHint());
                });
            } else if (code == EN_KILLFOCUS) {
                Guarded([this] { shell_->FilterFieldLeft(); });
            }
            break;
        default:
            break;
    }
}

LRESULT MainWindow::OnNotify(NMHDR& header) {
    if (header.hwndFrom == pageControl_ && header.code == TCN_SELCHANGE) {
        const int page = VisiblePage();
        ShowPageControls(page);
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
    ReportListView& connections = View(ShellList::Connections);
    if (header.hwndFrom == connections.Handle()) {
        switch (header.code) {
            case LVN_COLUMNCLICK: {
                const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
                Guarded([this, column] { shell_->HeaderClicked(column); });
                return 0;
            }
            case LVN_ITEMCHANGED: {
                const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
                if ((change.uChanged & LVIF_STATE) != 0 &&
                    ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
                    SelectionChanged();
                }
                return 0;
            }
            case LVN_ODSTATECHANGED:
                SelectionChanged();
                return 0;
            default:
                break;
        }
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
    SendMessageW(pageControl_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    ShowPageControls(page);
    FocusPage(page);
    Guarded([this, page] { shell_->PageChanged(page); });
}

void MainWindow::SelectionChanged() {
    if (shell_ == nullptr || shell_->Destroyed()) {
        return;
    }
    const ReportListView& view = View(ShellList::Connections);
    if (const std::optional<std::size_t> item = view.SelectedItem()) {
        const std::size_t entry = view.EntryOf(*item);
        if (ReportListView::IsGroupEntry(entry)) {
            Guarded(
                [this, entry] { shell_->GroupLineSelected(entry - ReportListView::kGroupEntry); });
            return;
        }
    }
    const auto row = view.SelectedRow();
    Guarded([this, row] { shell_->SelectionChanged(row); });
}

void MainWindow::OnTrackBar() {
    const auto position = static_cast<int>(SendMessageW(trackBar_, TBM_GETPOS, 0, 0));
    Guarded([this, position] { shell_->TrackBarMoved(position); });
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
    HWND box = command == CommandId::AutoRefresh ? autoRefreshBox_
               : command == CommandId::Autosave  ? autosaveBox_
               : command == CommandId::Append    ? appendBox_
                                                 : nullptr;
    if (box != nullptr) {
        const CommandState& state = shell_->Commands().State(command);
        SendMessageW(box, BM_SETCHECK, state.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        EnableWindow(box, state.enabled ? TRUE : FALSE);
    }
}

void MainWindow::ReflectAll() {
    for (int index = 0; index < CommandTable::Count(); ++index) {
        ReflectCommand(CommandTable::At(index));
    }
}

void MainWindow::ShowSortMarks() {
    ReportListView& view = View(ShellList::Connections);
    const SortMarks marks = shell_->ConnectionPage().Marks();
    for (int column = 0; column < static_cast<int>(marks.headerImages.size()); ++column) {
        view.SetHeaderImage(column, marks.headerImages[static_cast<std::size_t>(column)]);
    }
    view.MarkSortedColumn(marks.shadedColumn);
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

LRESULT MainWindow::LogFileEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                    WPARAM wParam, LPARAM lParam) {
    if (message == WM_KILLFOCUS) {
        auto* self = static_cast<MainWindow*>(hook.Owner());
        const auto next = reinterpret_cast<HWND>(wParam);
        // The field is left for another control of the window; a menu, a dialog or another
        // program taking the focus for a while does not leave it.
        if (next != nullptr && (next == self->window_ || IsChild(self->window_, next) != FALSE)) {
            const std::string text = WindowText(edit);
            self->Guarded([self, &text] { self->shell_->LogFileNameEdited(text); });
        }
    }
    return hook.Next(edit, message, wParam, lParam);
}

}  // namespace konnexa
