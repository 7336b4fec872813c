#include "platform/windows/instance_mutex.h"

#include <string>

namespace konnexa {

InstanceMutex::InstanceMutex(std::wstring_view name) {
    const std::wstring terminated(name);
    handle_.Reset(CreateMutexW(nullptr, FALSE, terminated.c_str()));
    // A handle to an existing mutex stays open too: the name stays taken as long as any
    // instance runs, whichever started first.
    state_ = handle_ && GetLastError() != ERROR_ALREADY_EXISTS ? State::Held : State::Refused;
}

}  // namespace konnexa
