/*
 * Carries out the shell's requests on the native main window: each override forwards to
 * MainWindow's members (its status bar, tray icon, pages and option callbacks) or makes a Win32
 * call on its handle. Requests aimed at a page, the status bar or the tray do nothing while that
 * part is null, so the shell may make them while the window is still being built. The refresh
 * timer's interval and running state are kept here, so a new interval restarts a running timer.
 * The sample and fade timers are only set and killed by id. Every timer is set without a callback,
 * so each one reaches the window as WM_TIMER carrying its id.
 */
#include "win32/win32_window_port.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "monitor/report_list.h"
#include "platform/windows/wide_text.h"
#include "win32/connection_page.h"
#include "win32/dialogs/dialogs.h"
#include "win32/main_window.h"
#include "win32/menus.h"
#include "win32/options_page.h"
#include "win32/report_list_view.h"
#include "win32/statistics_page.h"
#include "win32/status_bar.h"
#include "win32/tray_icon.h"
#include "win32/usage_page_view.h"

namespace konnexa {

int Win32WindowPort::VisiblePage() const {
    return window_.VisiblePage();
}

void Win32WindowPort::ShowPage(int page) {
    window_.ShowPage(page);
}

void Win32WindowPort::SetStatusPanel(int panel, std::string_view text) {
    if (window_.statusBar_) {
        window_.statusBar_->SetText(panel, text);
    }
}

std::string Win32WindowPort::StatusPanel(int panel) const {
    return window_.statusBar_ ? window_.statusBar_->Text(panel) : std::string();
}

void Win32WindowPort::ProcessPendingEvents() {
    window_.ProcessPendingMessages();
}

// While the timer is stopped this only stores the interval, which StartTimer reads later. Example:
// with the timer running, 1000 here re-arms it to fire every 1000 ms, counted from this call.
void Win32WindowPort::SetTimerInterval(std::uint32_t milliseconds) {
    interval_ = milliseconds;
    if (timerRunning_) {
        StartTimer();
    }
}

// The flag records whether SetTimer succeeded. A failed start leaves it false, so a later
// SetTimerInterval does not try to restart the timer.
void Win32WindowPort::StartTimer() {
    // Setting it again starts its interval anew.
    timerRunning_ = SetTimer(window_.Handle(), kRefreshTimerId, interval_, nullptr) != 0;
}

// Kills the timer by id and clears the flag even when no timer was set. The interval is kept for
// the next StartTimer.
void Win32WindowPort::StopTimer() {
    KillTimer(window_.Handle(), kRefreshTimerId);
    timerRunning_ = false;
}

void Win32WindowPort::ShowError(std::string_view message) {
    window_.options_.showError(window_.Handle(), message);
}

int Win32WindowPort::AskMessage(std::string_view text, MessageKind kind, MessageButtons buttons) {
    return window_.options_.askMessage(window_.Handle(), text, kind, buttons);
}

std::optional<std::string> Win32WindowPort::AskSaveFileName(const SaveFileQuestion& question) {
    return window_.options_.askSaveFileName(window_.Handle(), question);
}

// True only when the about box returned win32::kAboutDocumentation; every other way of closing it
// gives false.
bool Win32WindowPort::ShowAboutBox(const AboutBoxTexts& texts) {
    return win32::ShowAboutBox(window_.Handle(), texts) == win32::kAboutDocumentation;
}

void Win32WindowPort::ShowShortcutList(const std::vector<ShortcutRow>& rows) {
    win32::ShowShortcutRows(window_.Handle(), rows);
}

void Win32WindowPort::HideWindow() {
    // Hidden, the window leaves the taskbar too.
    ShowWindow(window_.Handle(), SW_HIDE);
}

// A minimized window needs SW_RESTORE to get back its normal size and place, while a hidden window
// that is not minimized only needs SW_SHOW.
void Win32WindowPort::RestoreWindow() {
    ShowWindow(window_.Handle(), IsIconic(window_.Handle()) ? SW_RESTORE : SW_SHOW);
}

// Raises the window above its siblings, then asks for it to become the foreground window; Windows
// may refuse the second request.
void Win32WindowPort::RaiseWindow() {
    BringWindowToTop(window_.Handle());
    SetForegroundWindow(window_.Handle());
}

void Win32WindowPort::ShowTrayIcon(bool shown) {
    if (window_.tray_) {
        window_.tray_->Show(shown);
    }
}

// ShellExecuteW returns a value above 32 on success and 32 or less on failure, so the result is
// cast to INT_PTR and tested against 32. The UTF-8 text is widened first.
bool Win32WindowPort::OpenAddress(std::string_view address) {
    const std::wstring wide = WideFromUtf8(address);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(window_.Handle(), nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

// This is the same call as OpenAddress with a null verb, so the named file's default action runs.
bool Win32WindowPort::StartProgram(std::string_view program) {
    const std::wstring wide = WideFromUtf8(program);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(window_.Handle(), nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

// Posts WM_QUIT with exit code 0 to this thread's queue. The message loop ends when it takes that
// message, not during this call.
void Win32WindowPort::EndProgram() {
    PostQuitMessage(0);
}

void Win32WindowPort::CommandChanged(CommandId id) {
    window_.ReflectCommand(id);
}

// Layout runs after the change so that the client area is laid out again with or without the bar's
// height.
void Win32WindowPort::ShowStatusBar(bool shown) {
    if (window_.statusBar_) {
        window_.statusBar_->SetVisible(shown);
        window_.Layout();
    }
}

void Win32WindowPort::MinimizeWindow() {
    ShowWindow(window_.Handle(), SW_MINIMIZE);
}

// A given option overrides the check. Otherwise the tray counts as present when a window of the
// taskbar's class Shell_TrayWnd exists.
bool Win32WindowPort::TrayAvailable() const {
    if (window_.options_.trayAvailable) {
        return *window_.options_.trayAvailable;
    }
    // Asked each time: the taskbar may come and go while the program runs.
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

std::optional<std::size_t> Win32WindowPort::SelectedConnectionRow() {
    ReportListView& view = window_.View(ShellList::Connections);
    view.Flush();  // the control's row numbers are the list's again
    return view.SelectedRow();
}

// The connection page's changes may come while the window builds itself, before the page
// that shows them exists; the window shows them all once it does.
void Win32WindowPort::SortMarksChanged() {
    if (window_.connectionPage_) {
        window_.connectionPage_->ShowSortMarks();
    }
}

void Win32WindowPort::ShowTrackBar(int position, std::string_view text) {
    if (window_.optionsPage_) {
        window_.optionsPage_->ShowTrackBar(position, text);
    }
}

void Win32WindowPort::FocusConnectionFilter() {
    if (window_.connectionPage_) {
        window_.connectionPage_->FocusFilter();
    }
}

void Win32WindowPort::ConnectionListRefreshed() {
    if (window_.connectionPage_) {
        window_.connectionPage_->ListRefreshed();
    }
}

void Win32WindowPort::ConnectionFilterChanged() {
    if (window_.connectionPage_) {
        window_.connectionPage_->ShowFilter();
    }
}

// Grouping changes and filter changes both go to the page's ShowFilter.
void Win32WindowPort::ConnectionGroupingChanged() {
    if (window_.connectionPage_) {
        window_.connectionPage_->ShowFilter();
    }
}

void Win32WindowPort::ConnectionColumnsChanged() {
    if (window_.connectionPage_) {
        window_.connectionPage_->ShowColumns();
    }
}

void Win32WindowPort::ConnectionBackgroundsChanged() {
    if (window_.connectionPage_) {
        window_.connectionPage_->RedrawFadedRows();
    }
}

// Unlike the refresh timer, no flag or interval is kept. SetTimer on the same id restarts the fade
// timer with the new period, and KillTimer on an id that was never set just returns false.
void Win32WindowPort::StartFadeTimer(std::uint32_t milliseconds) {
    SetTimer(window_.Handle(), kFadeTimerId, milliseconds, nullptr);
}

void Win32WindowPort::StopFadeTimer() {
    KillTimer(window_.Handle(), kFadeTimerId);
}

void Win32WindowPort::ShowLogFileNameText(std::string_view text) {
    if (window_.optionsPage_) {
        window_.optionsPage_->ShowLogFileNameText(text);
    }
}

void Win32WindowPort::StartSampleTimer(std::uint32_t milliseconds) {
    SetTimer(window_.Handle(), kSampleTimerId, milliseconds, nullptr);
}

void Win32WindowPort::StopSampleTimer() {
    KillTimer(window_.Handle(), kSampleTimerId);
}

void Win32WindowPort::ThroughputChanged() {
    if (window_.statisticsPage_) {
        window_.statisticsPage_->ThroughputChanged();
    }
}

// The usage page's Changed redraws its rows, sort mark, chosen row and charts from the shell's
// model.
void Win32WindowPort::UsagePageChanged() {
    if (window_.usagePage_) {
        window_.usagePage_->Changed();
    }
}

void Win32WindowPort::SetTrayToolTip(std::string_view text) {
    if (window_.tray_ != nullptr) {
        window_.tray_->SetToolTip(WideFromUtf8(text));
    }
}

}  // namespace konnexa
