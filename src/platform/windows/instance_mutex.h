#pragma once

#include <string_view>

#include "platform/instance_lock.h"
#include "platform/windows/unique_handle.h"

namespace konnexa {

// The instance lock of Windows: a named mutex of the logon session that the program never
// owns; its name counts as taken while any process holds a handle, and the handle is held
// until the process ends.
class InstanceMutex : public InstanceLock {
public:
    // Creates or opens the mutex of that name. Refused when another process holds it already,
    // or when it cannot be created at all.
    explicit InstanceMutex(std::wstring_view name = L"Konnexa");

    State GetState() const override { return state_; }

private:
    UniqueHandle handle_;
    State state_ = State::Refused;
};

}  // namespace konnexa
