#pragma once

#include <windows.h>

#include <chrono>
#include <memory>

#include "platform/instance_lock.h"

namespace konnexa {

// The class name of the main window, by which a second start finds the first.
inline constexpr wchar_t kMainWindowClass[] = L"TMainForm";
// Sent by a second start to the running window: bring yourself back, in front and active.
inline constexpr UINT kShowFromOutsideMessage = WM_APP + 2;

// The single-instance guard of the Windows program: the named mutex "Konnexa" of the user's
// logon. Acquired, or no mutex to be had: this process runs the window. Held: the running
// instance's window is asked to show itself, and this process ends.
struct InstanceGuardResult {
    bool alreadyRunning = false;
    std::unique_ptr<InstanceLock> lock;
};
InstanceGuardResult IsAlreadyRunning(std::chrono::milliseconds waitForWindow);

// Finds the running instance's main window and asks it to come back from the notification
// area or the taskbar, to the front and active. waitForWindow covers an instance that holds
// the mutex but has not made its window yet. False when no window answered.
bool ActivateRunningInstance(std::chrono::milliseconds waitForWindow);

}  // namespace konnexa
