/*
 * Wraps a Linux eventfd as a flag that can be set and polled: Raise adds one to the kernel
 * counter, Clear reads the counter and so resets it, and WaitForNotification polls a list of them
 * for readability. IsRaised is a wait of zero milliseconds on this one notification. The
 * descriptor is non-blocking, so Clear on a flag that was never raised fails at once instead of
 * blocking.
 */
#include "platform/notification.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

namespace konnexa {

// A failed eventfd leaves handle_ negative; each method here checks for that, and Valid reports
// it.
Notification::Notification() : handle_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Notification::~Notification() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

bool Notification::Valid() const {
    return handle_ >= 0;
}

void Notification::Raise() const {
    if (handle_ >= 0) {
        // Only write(2): this runs inside signal handlers. A counter at its limit is raised
        // already, so a failed write loses nothing.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(handle_, &one, sizeof one);
    }
}

bool Notification::Clear() const {
    std::uint64_t count = 0;
    // A read of an eventfd takes the whole count and sets it to zero, so three Raise calls are
    // cleared by one Clear; false when nothing was raised or there is no descriptor.
    return handle_ >= 0 && ::read(handle_, &count, sizeof count) == sizeof count;
}

bool Notification::IsRaised() const {
    const Notification* self = this;
    return WaitForNotification(std::span(&self, 1), std::chrono::milliseconds(0)).has_value();
}

std::optional<std::size_t> WaitForNotification(std::span<const Notification* const> notifications,
                                               std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    fds.reserve(notifications.size());
    for (const Notification* notification : notifications) {
        // poll ignores negative descriptors, which keeps the indexes in step.
        fds.push_back({notification != nullptr ? notification->NativeHandle() : -1, POLLIN, 0});
    }
    // The deadline is fixed once, so a retry after EINTR waits only for the time left, not the
    // full timeout again.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up so that 0.4 ms left waits 1 ms instead of polling with 0 and returning early;
        // clamped to 0..INT_MAX for poll's int argument.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int wait = static_cast<int>(
            std::clamp<long long>(left.count(), 0, std::numeric_limits<int>::max()));
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        // The lowest ready index wins when several are ready; POLLERR or POLLHUP without POLLIN
        // gives no index.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) != 0) {
                return i;
            }
        }
        return std::nullopt;
    }
}

}  // namespace konnexa
