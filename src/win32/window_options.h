#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/main_shell.h"
#include "shell/message_kinds.h"
#include "shell/window_port.h"

namespace konnexa {

// How the main window reaches the world outside it; tests replace these.
struct MainWindowOptions {
    // The standard error display.
    std::function<void(HWND owner, std::string_view message)> showError;
    // The warning at start when the socket layer cannot start.
    std::function<void(HWND owner, std::string_view message)> showWarning;
    // The program's message dialog; returns the MessageResult of the button.
    std::function<int(HWND owner, std::string_view text, MessageKind kind, MessageButtons buttons)>
        askMessage;
    std::function<std::optional<std::string>(HWND owner, const SaveFileQuestion& question)>
        askSaveFileName;
    // Opens a folder, a file or an address with the desktop's handler.
    std::function<bool(std::string_view address)> openAddress;
    // Starts a program found on the search path.
    std::function<bool(std::string_view program)> startProgram;
    // Whether the desktop has a notification area.
    std::optional<bool> trayAvailable;
    // The settings file and the documents folder; from the user's folders when empty.
    std::optional<ShellPaths> paths;
    // Creates the window far outside the screens (tests).
    bool offScreen = false;
};

// The options with the program's own dialogs, the desktop's handlers and the user's folders
// where none are given.
MainWindowOptions WithDefaults(MainWindowOptions options);

}  // namespace konnexa
