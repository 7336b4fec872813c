#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

namespace konnexa {

// A wake-up that one thread raises and another waits for: an eventfd on Linux, a manual-reset
// event object on Windows. It stays raised until it is cleared, so a raise between a check and
// a wait is never lost.
class Notification {
public:
#ifdef _WIN32
    using NativeHandleType = void*;  // the event object's HANDLE
#else
    using NativeHandleType = int;  // the eventfd, readable while raised
#endif

    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // False when the system could not make one; such a notification is never raised.
    bool Valid() const;

    // Raises it. Safe from any thread and, on Linux, inside a signal handler.
    void Raise() const;

    // Lowers it; true when it was raised.
    bool Clear() const;

    bool IsRaised() const;

    // What a toolkit's own event loop watches (the Qt window's socket notifier on Linux).
    NativeHandleType NativeHandle() const {
        return handle_;
    }

private:
#ifdef _WIN32
    NativeHandleType handle_ = nullptr;
#else
    NativeHandleType handle_ = -1;
#endif
};

// Waits until one of the notifications is raised or the timeout has passed. Returns the index
// of the first raised one, or nothing after the timeout. Null and invalid entries are never
// raised. Does not clear what it finds.
std::optional<std::size_t> WaitForNotification(std::span<const Notification* const> notifications,
                                               std::chrono::milliseconds timeout);

}  // namespace konnexa
