#include "win32/instance.h"

#include <thread>

namespace konnexa {

bool ActivateRunningInstance(std::chrono::milliseconds waitForWindow) {
    const auto deadline = std::chrono::steady_clock::now() + waitForWindow;
    HWND window = nullptr;
    while ((window = FindWindowW(kMainWindowClass, nullptr)) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (window == nullptr) {
        return false;
    }
    // This process was started by the person and may hand the foreground on; the running
    // one restores itself (from the tray it has to show its icon's state too) and takes it.
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    AllowSetForegroundWindow(processId);
    DWORD_PTR answer = 0;
    const bool answered = SendMessageTimeoutW(window, kShowFromOutsideMessage, 0, 0,
                                              SMTO_ABORTIFHUNG, 5000, &answer) != 0;
    SetForegroundWindow(window);
    return answered;
}

InstanceGuardResult IsAlreadyRunning(std::chrono::milliseconds waitForWindow) {
    InstanceLockAttempt attempt = TryInstanceLock("Konnexa");
    InstanceGuardResult result;
    if (attempt.outcome == InstanceLockAttempt::Outcome::Acquired) {
        result.lock = std::move(attempt.lock);
        return result;
    }
    // Without a mutex to be had the program runs all the same: one instance is a convenience,
    // not a reason to refuse the person a window.
    if (attempt.outcome == InstanceLockAttempt::Outcome::Unavailable) {
        return result;
    }
    ActivateRunningInstance(waitForWindow);
    result.alreadyRunning = true;
    return result;
}

}  // namespace konnexa
