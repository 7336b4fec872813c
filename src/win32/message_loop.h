#pragma once

#include <windows.h>

#include <functional>

#include "shell/command_table.h"
#include "win32/gui_handles.h"

namespace konnexa {

// The program's message loop with the window's keyboard shortcuts: each message goes to the
// shortcuts first (the commands' key chords, and Ctrl+Tab and Ctrl+Shift+Tab between the pages),
// then to the panel whose controls Tab moves between, then to its own window. An Alt shortcut's
// Alt key, let go, does not open the menu bar.
class MessageLoop {
public:
    struct Hooks {
        // Ctrl+Tab: the next page, or the previous one with Shift.
        std::function<void(bool backwards)> choosePage;
        // A message of a panel's control that Tab moves between; true when it was taken.
        std::function<bool(MSG& message)> takeDialogMessage;
        // Runs whenever the loop is about to wait.
        std::function<void()> idle;
    };

    MessageLoop(HWND window, const CommandTable& commands, Hooks hooks);

    // Runs until the program ends; returns the exit code.
    int Run();
    // Lets the waiting messages through once.
    void ProcessPending();
    // Translates and dispatches one message.
    void DispatchOne(MSG& message);

private:
    // The shortcuts first; true when the message was one.
    bool TranslateShortcut(MSG& message);

    HWND window_;
    Hooks hooks_;
    UniqueAccelerators accelerators_;
    // An Alt shortcut was taken and the Alt key is yet to be let go.
    bool altShortcutTaken_ = false;
};

}  // namespace konnexa
