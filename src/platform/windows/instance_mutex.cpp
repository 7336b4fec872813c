/*
 * Tries to take the single-instance lock by creating a named mutex. A failed create gives the
 * system's error text, an existing name means another instance holds it, and otherwise the new
 * handle becomes the lock.
 */
#include "platform/windows/instance_mutex.h"

#include <memory>
#include <string>

#include "platform/platform_error.h"
#include "platform/windows/wide_text.h"

namespace konnexa {

InstanceLockAttempt TryInstanceLock(std::string_view name) {
    InstanceLockAttempt attempt;
    UniqueHandle handle(CreateMutexW(nullptr, FALSE, WideFromUtf8(name).c_str()));
    // Read at once, because it is what tells a newly created mutex from an opened existing one.
    const DWORD error = GetLastError();
    if (!handle) {
        attempt.problem = SystemErrorText(static_cast<std::uint32_t>(error));
        return attempt;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        attempt.outcome = InstanceLockAttempt::Outcome::Held;
        return attempt;
    }
    attempt.outcome = InstanceLockAttempt::Outcome::Acquired;
    attempt.lock = std::make_unique<InstanceMutex>(std::move(handle));
    return attempt;
}

}  // namespace konnexa
