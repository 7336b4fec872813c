#pragma once

#include <string_view>

#include "platform/windows/unique_handle.h"

namespace konnexa {

// The lock that keeps a second copy of the program from running in the same logon: a named
// mutex that the program never owns; its name counts as taken while any process holds a
// handle, and the handle is held until the process ends.
class InstanceMutex {
public:
    enum class State { Held, Refused };

    // Creates or opens the mutex of that name. Refused when another process holds it already,
    // or when it cannot be created at all.
    explicit InstanceMutex(std::wstring_view name = L"Konnexa");

    State GetState() const { return state_; }
    bool Held() const { return state_ == State::Held; }

private:
    UniqueHandle handle_;
    State state_ = State::Refused;
};

}  // namespace konnexa
