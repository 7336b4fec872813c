// The Windows program's entry: one instance per user logon, the main window, and its message
// loop. The exit code is 0, or 1 when the window could not be made.

#include <windows.h>

#include <chrono>
#include <exception>

#include "platform/platform.h"
#include "win32/dialogs/dialogs.h"
#include "win32/instance.h"
#include "win32/main_window.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    // A second start brings the first one's window to the front and ends without a window
    // or settings.
    const konnexa::InstanceGuardResult guard =
        konnexa::IsAlreadyRunning(std::chrono::milliseconds(3000));
    if (guard.alreadyRunning) {
        return 0;
    }

    try {
        konnexa::Platform platform = konnexa::MakeSystemPlatform();
        konnexa::MainWindow window(platform);
        if (!window.ShowMainForm()) {
            return 0;  // the window's destruction still writes the settings
        }
        window.Show(showCommand);
        window.RunMessageLoop();
    } catch (const std::exception& failure) {
        // Only the window's own creation can get here; what happens later is shown where it
        // happens.
        konnexa::win32::ShowErrorDisplay(nullptr, failure.what());
        return 1;
    }
    return 0;
}
