#pragma once

#include <windows.h>

#include <string>

namespace konnexa {

// The icon in the notification area: tooltip "Konnexa", its events sent to the owner window
// as callbackMessage (the mouse message in the low word of lParam). Shown and hidden on
// request; added again when the taskbar comes back after a restart of the desktop shell.
class TrayIcon {
public:
    TrayIcon(HWND owner, UINT callbackMessage, HICON icon);
    ~TrayIcon();

    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // False when the notification area refused the icon; the state still counts as shown, so
    // that the icon comes when the taskbar does.
    bool Show(bool shown);
    bool Shown() const { return shown_; }
    // The taskbar was created anew ("TaskbarCreated"): its icons are gone.
    void TaskbarCreated();
    // The tooltip (cut to what the notification area holds); kept for an icon added later.
    void SetToolTip(std::wstring tip);

private:
    bool Add();
    void Remove();

    HWND owner_;
    UINT callbackMessage_;
    HICON icon_;
    std::wstring tip_;
    bool shown_ = false;
    bool added_ = false;
};

}  // namespace konnexa
