/*
 * Fills each empty option of a MainWindowOptions with the program's own behaviour and leaves given
 * ones untouched, so tests can replace any single part. The paths are built from the settings,
 * documents and program folder helpers, and only when no paths were given at all.
 */
#include "win32/window_options.h"

#include <utility>

#include "platform/windows/known_folders.h"
#include "usage/usage_store.h"
#include "win32/dialogs/dialogs.h"
#include "win32/settings_path.h"

namespace konnexa {

// Takes the options by value and returns the completed copy. openAddress, startProgram,
// trayAvailable and offScreen pass through exactly as given.
MainWindowOptions WithDefaults(MainWindowOptions options) {
    if (!options.showError) {
        options.showError = [](HWND owner, std::string_view message) {
            win32::ShowErrorDisplay(owner, message);
        };
    }
    if (!options.showWarning) {
        options.showWarning = [](HWND owner, std::string_view message) {
            win32::ShowWarning(owner, message, 0);
        };
    }
    if (!options.askMessage) {
        options.askMessage = [](HWND owner, std::string_view text, MessageKind kind,
                                MessageButtons buttons) {
            return win32::MessageDialog(owner, text, kind, buttons);
        };
    }
    if (!options.askSaveFileName) {
        options.askSaveFileName = [](HWND owner, const SaveFileQuestion& question) {
            return win32::AskSaveFileName(owner, question);
        };
    }
    if (!options.paths) {
        // The firewall's control panel applet opens through its file type like any document.
        // The user guide is installed beside the program.
        options.paths = ShellPaths{ProgramSettingsFilePath(),
                                   DocumentsFolder(),
                                   ProgramFolder(),
                                   {"firewall.cpl"},
                                   {ProgramFolder() + "Handbuch.txt"},
                                   DefaultUsageDatabasePath()};
    }
    return options;
}

}  // namespace konnexa
