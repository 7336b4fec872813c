#include "win32/message_loop.h"

#include <utility>
#include <vector>

#include "win32/control_ids.h"

namespace konnexa {

namespace {

// A key message's previous key state: the key was down already (a repeat).
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;

UINT VirtualKeyOf(int key) {
    // The named keys of a key chord, in the order of NamedKey.
    constexpr UINT kNamedKeys[] = {VK_BACK,  VK_TAB,   VK_RETURN, VK_ESCAPE, VK_SPACE,
                                   VK_PRIOR, VK_NEXT,  VK_END,    VK_HOME,   VK_LEFT,
                                   VK_UP,    VK_RIGHT, VK_DOWN,   VK_INSERT, VK_DELETE};
    if (key >= KeyBackspace && key <= KeyDelete) {
        return kNamedKeys[key - KeyBackspace];
    }
    if (key >= KeyF1) {
        return static_cast<UINT>(VK_F1 + (key - KeyF1));
    }
    return static_cast<UINT>(key);  // letters and digits are their own virtual keys
}

}  // namespace

MessageLoop::MessageLoop(HWND window, const CommandTable& commands, Hooks hooks)
    : window_(window), hooks_(std::move(hooks)) {
    std::vector<ACCEL> table;
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandInfo& info = commands.Info(CommandTable::At(index));
        if (info.shortcut.Empty()) {
            continue;
        }
        ACCEL accel{};
        accel.fVirt = FVIRTKEY;
        if ((info.shortcut.modifiers & KeyCtrl) != 0) {
            accel.fVirt |= FCONTROL;
        }
        if ((info.shortcut.modifiers & KeyAlt) != 0) {
            accel.fVirt |= FALT;
        }
        if ((info.shortcut.modifiers & KeyShift) != 0) {
            accel.fVirt |= FSHIFT;
        }
        accel.key = static_cast<WORD>(VirtualKeyOf(info.shortcut.key));
        accel.cmd = static_cast<WORD>(ControlIdOf(info.id));
        table.push_back(accel);
    }
    if (!table.empty()) {
        accelerators_.Reset(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
    }
}

bool MessageLoop::TranslateShortcut(MSG& message) {
    const bool inWindow = message.hwnd == window_ || IsChild(window_, message.hwnd) != FALSE;
    if (inWindow && message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) < 0) {
        hooks_.choosePage(GetKeyState(VK_SHIFT) < 0);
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

void MessageLoop::DispatchOne(MSG& message) {
    if (TranslateShortcut(message)) {
        return;
    }
    if (hooks_.takeDialogMessage(message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int MessageLoop::Run() {
    MSG message{};
    for (;;) {
        // The update pass runs whenever the program is about to wait.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) == FALSE) {
            hooks_.idle();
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

void MessageLoop::ProcessPending() {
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

}  // namespace konnexa
