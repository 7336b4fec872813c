/*
 * Wraps a manual-reset Windows event as a Notification, and waits on several of them at once. Each
 * method checks for a null handle, so a Notification whose event was not created is never raised,
 * and raising it does nothing. WaitForNotification gives the place in the span of a raised
 * notification, or nothing on timeout.
 */
#include "platform/notification.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace konnexa {

// A manual-reset event: it stays signalled until it is cleared.
Notification::Notification() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Notification::~Notification() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}

bool Notification::Valid() const {
    return handle_ != nullptr;
}

void Notification::Raise() const {
    if (handle_ != nullptr) {
        SetEvent(handle_);
    }
}

// Returns the state seen just before the reset.
bool Notification::Clear() const {
    const bool raised = IsRaised();
    if (handle_ != nullptr) {
        ResetEvent(handle_);
    }
    return raised;
}

bool Notification::IsRaised() const {
    // A zero timeout polls without blocking, and a manual-reset event stays signalled after the
    // wait.
    return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0;
}

std::optional<std::size_t> WaitForNotification(std::span<const Notification* const> notifications,
                                               std::chrono::milliseconds timeout) {
    // WaitForMultipleObjects takes no null handles, so the valid ones are waited for and
    // mapped back to their places.
    std::vector<HANDLE> handles;
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < notifications.size(); ++i) {
        if (notifications[i] != nullptr && notifications[i]->Valid()) {
            handles.push_back(notifications[i]->NativeHandle());
            places.push_back(i);
        }
    }
    // A negative timeout becomes 0, and a huge one stops just short of INFINITE, so the wait
    // always ends.
    const auto milliseconds = static_cast<DWORD>(
        std::clamp<long long>(timeout.count(), 0, static_cast<long long>(INFINITE - 1)));
    if (handles.empty()) {
        Sleep(milliseconds);
        return std::nullopt;
    }
    const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                                FALSE, milliseconds);
    // With [null, a, b] and only b signalled, handles is {a, b}, the result is WAIT_OBJECT_0 + 1,
    // and places[1] gives 2.
    if (result < WAIT_OBJECT_0 + handles.size()) {
        return places[result - WAIT_OBJECT_0];
    }
    return std::nullopt;
}

}  // namespace konnexa
