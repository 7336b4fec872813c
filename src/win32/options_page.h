#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "shell/command_ids.h"
#include "win32/page_host.h"
#include "win32/window_proc_hook.h"

namespace konnexa {

// The options page: a panel centred on the page with the refresh interval's track bar, the
// automatic refresh, the log file's name with its "..." button, and the log's append and
// autosave check boxes. The panel hands its controls' messages on to the main window, which
// hands them here.
class OptionsPage {
public:
    explicit OptionsPage(const PageHost& host);
    OptionsPage(const OptionsPage&) = delete;
    OptionsPage& operator=(const OptionsPage&) = delete;

    // The panel, the page's one control in the main window.
    HWND Panel() const { return panel1_; }
    // The control that takes the keyboard focus when the page shows.
    HWND FirstControl() const { return trackBar_; }
    // Centres the panel in the page's area.
    void Layout(const RECT& page);
    // Tab moves between the panel's controls; true when the message was taken.
    bool TakeDialogMessage(MSG& message);

    // The command a check box of the page stands for; nothing for another control. The window
    // runs it as it runs a menu's.
    static std::optional<CommandId> CommandOfBox(int id);
    // A control's WM_COMMAND and the track bar's WM_HSCROLL; false for another control's.
    bool OnCommand(int id, int code);
    bool OnScroll(HWND control);
    // Shows a command's check and state on its check box, if it has one.
    void ReflectCommand(CommandId command);
    void ShowTrackBar(int position, std::string_view text);
    void ShowLogFileNameText(std::string_view text);

private:
    static LRESULT LogFileEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                   WPARAM wParam, LPARAM lParam);
    void Create();

    PageHost host_;
    // Panel1: the options page's panel that holds all its controls.
    HWND panel1_ = nullptr;
    HWND trackBar_ = nullptr;
    HWND secondsLabel_ = nullptr;
    HWND autoRefreshBox_ = nullptr;
    HWND autosaveBox_ = nullptr;
    HWND appendBox_ = nullptr;
    HWND logFileEdit_ = nullptr;
    std::optional<WindowProcHook> logFileEditHook_;
    HWND logFileButton_ = nullptr;
};

}  // namespace konnexa
