/*
 * Keeps one notification-area icon in step with two flags: shown_ is what the caller wants, added_
 * is whether the shell holds the icon. Show and TaskbarCreated add the icon when it is wanted, and
 * Remove deletes it only when it was added.
 */
#include "win32/tray_icon.h"

#include <shellapi.h>

#include <cwchar>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"
#include "texts/window.h"

namespace konnexa {

namespace {

constexpr UINT kIconId = 1;

// The owner and kIconId pick out the icon in every Shell_NotifyIconW call.
NOTIFYICONDATAW IconData(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = kIconId;
    return data;
}

}  // namespace

TrayIcon::TrayIcon(HWND owner, UINT callbackMessage, HICON icon)
    : owner_(owner),
      callbackMessage_(callbackMessage),
      icon_(icon),
      tip_(WideFromUtf8(texts::kApplicationTitle)) {}

void TrayIcon::SetToolTip(std::wstring tip) {
    tip_ = std::move(tip);
    if (!added_) {
        return;
    }
    NOTIFYICONDATAW data = IconData(owner_);
    data.uFlags = NIF_TIP;
    // Copies at most the capacity less one character, and the zeroed struct keeps the last one as
    // the terminator, so a longer tip is cut.
    std::wcsncpy(data.szTip, tip_.c_str(), sizeof(data.szTip) / sizeof(data.szTip[0]) - 1);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

TrayIcon::~TrayIcon() {
    Remove();
}

bool TrayIcon::Show(bool shown) {
    shown_ = shown;
    if (!shown) {
        Remove();
        return true;
    }
    return added_ || Add();
}

void TrayIcon::TaskbarCreated() {
    // The new taskbar holds no icons, so added_ is cleared without sending NIM_DELETE.
    added_ = false;
    if (shown_) {
        Add();
    }
}

bool TrayIcon::Add() {
    NOTIFYICONDATAW data = IconData(owner_);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = callbackMessage_;
    // Falls back to the stock application icon when no icon was given.
    data.hIcon = icon_ != nullptr ? icon_ : LoadIconW(nullptr, IDI_APPLICATION);
    std::wcsncpy(data.szTip, tip_.c_str(), sizeof(data.szTip) / sizeof(data.szTip[0]) - 1);
    added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return added_;
}

void TrayIcon::Remove() {
    if (!added_) {
        return;
    }
    NOTIFYICONDATAW data = IconData(owner_);
    Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}

}  // namespace konnexa
