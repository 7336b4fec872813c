#include "platform/termination_requests.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/console_control.h"
#include "platform/windows/unique_handle.h"

namespace konnexa {
namespace {

// The notification the console's control handler raises; null while nobody watches.
std::atomic<const Notification*> consoleNotification{nullptr};
// Set by the first request and never cleared.
std::atomic<bool> requested{false};
// The thread that watches, whose blocking file call a request cancels; null while nobody
// watches.
std::atomic<HANDLE> watchingThread{nullptr};

// Ctrl+C, Ctrl+Break and the console's close arrive on a thread of their own, which only
// raises the notification.
class ConsoleControlWatcher : public TerminationRequests {
public:
    ConsoleControlWatcher() {
        if (!notification_.Valid()) {
            return;
        }
        HANDLE thread = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                            THREAD_TERMINATE, FALSE, 0)) {
            thread_.Reset(thread);
        }
        consoleNotification.store(&notification_);
        watchingThread.store(thread_.Get());
        if (!SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
            watchingThread.store(nullptr);
            consoleNotification.store(nullptr);
            watching_ = false;
            return;
        }
        watching_ = true;
    }

    ~ConsoleControlWatcher() override {
        if (watching_) {
            SetConsoleCtrlHandler(OnConsoleControl, FALSE);
            watchingThread.store(nullptr);
            consoleNotification.store(nullptr);
        }
    }

    ConsoleControlWatcher(const ConsoleControlWatcher&) = delete;
    ConsoleControlWatcher& operator=(const ConsoleControlWatcher&) = delete;

    const Notification* Notifier() const override { return watching_ ? &notification_ : nullptr; }

    bool Take() override { return notification_.Clear(); }

private:
    Notification notification_;
    UniqueHandle thread_;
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
    // A write to a pipe that is not read (or any other blocking file call) of the watching
    // thread returns, so that the program can end instead of waiting on.
    if (const HANDLE thread = watchingThread.load()) {
        CancelSynchronousIo(thread);
    }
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
