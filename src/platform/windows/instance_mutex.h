#pragma once

#include "platform/instance_lock.h"
#include "platform/windows/unique_handle.h"

namespace konnexa {

// The instance lock of Windows: a named mutex of the logon session that the program never
// owns; its name counts as taken while any process holds a handle, and the handle is held
// until the process ends, however it ends.
class InstanceMutex : public InstanceLock {
public:
    explicit InstanceMutex(UniqueHandle handle) : handle_(std::move(handle)) {}

    void Release() override { handle_.Reset(); }
    // A named mutex carries nothing: a second start finds the running window by its title.
    bool Record(std::string_view) override { return false; }

private:
    UniqueHandle handle_;
};

}  // namespace konnexa
