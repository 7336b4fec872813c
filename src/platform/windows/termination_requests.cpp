#include "platform/termination_requests.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/console_control.h"

namespace konnexa {
namespace {

// The notification the console's control handler raises; null while nobody watches.
std::atomic<const Notification*> consoleNotification{nullptr};
// Set by the first request and never cleared.
std::atomic<bool> requested{false};

// Ctrl+C, Ctrl+Break and the console's close arrive on a thread of their own, which only
// raises the notification.
class ConsoleControlWatcher : public TerminationRequests {
public:
    ConsoleControlWatcher() {
        if (!notification_.Valid()) {
            return;
        }
        consoleNotification.store(&notification_);
        if (!SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
            consoleNotification.store(nullptr);
            watching_ = false;
            return;
        }
        watching_ = true;
    }

    ~ConsoleControlWatcher() override {
        if (watching_) {
            SetConsoleCtrlHandler(OnConsoleControl, FALSE);
            consoleNotification.store(nullptr);
        }
    }

    ConsoleControlWatcher(const ConsoleControlWatcher&) = delete;
    ConsoleControlWatcher& operator=(const ConsoleControlWatcher&) = delete;

    const Notification* Notifier() const override { return watching_ ? &notification_ : nullptr; }

    bool Take() override { return notification_.Clear(); }

private:
    Notification notification_;
    bool watching_ = false;
};

}  // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
    const Notification* notification = consoleNotification.load();
    if (notification == nullptr) {
        return FALSE;  // the default handler ends the process
    }
    requested.store(true);
    notification->Raise();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process once this handler returns (or after a few seconds),
        // so it waits here while the program finishes its current block and exits by itself.
        Sleep(INFINITE);
    }
    return TRUE;
}

std::unique_ptr<TerminationRequests> WatchTerminationRequests() {
    return std::make_unique<ConsoleControlWatcher>();
}

bool TerminationRequested() {
    return requested.load();
}

}  // namespace konnexa
