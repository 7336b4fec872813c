#pragma once

#include <windows.h>

#include <utility>

namespace konnexa {

// A Windows handle that is released when it goes out of scope. Invalid is the value that
// holds nothing (null or INVALID_HANDLE_VALUE, depending on the function that made it).
template <typename Handle, auto Release, auto Invalid>
class UniqueWinHandle {
public:
    UniqueWinHandle() = default;
    explicit UniqueWinHandle(Handle handle) : handle_(handle) {}
    UniqueWinHandle(UniqueWinHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, Invalid())) {}
    UniqueWinHandle& operator=(UniqueWinHandle&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.handle_, Invalid()));
        }
        return *this;
    }
    UniqueWinHandle(const UniqueWinHandle&) = delete;
    UniqueWinHandle& operator=(const UniqueWinHandle&) = delete;
    ~UniqueWinHandle() { Reset(); }

    Handle Get() const { return handle_; }
    bool Valid() const { return handle_ != Invalid(); }
    explicit operator bool() const { return Valid(); }

    void Reset(Handle handle = Invalid()) {
        if (handle_ != Invalid()) {
            Release(handle_);
        }
        handle_ = handle;
    }

private:
    Handle handle_ = Invalid();
};

inline HANDLE NullHandle() {
    return nullptr;
}
inline HANDLE InvalidFileHandle() {
    return INVALID_HANDLE_VALUE;
}
inline HMODULE NullModule() {
    return nullptr;
}

// Kernel objects from functions that fail with null (events, mutexes, processes, tokens).
using UniqueHandle = UniqueWinHandle<HANDLE, CloseHandle, NullHandle>;
// Files and snapshots, whose functions fail with INVALID_HANDLE_VALUE.
using UniqueFileHandle = UniqueWinHandle<HANDLE, CloseHandle, InvalidFileHandle>;
// A loaded library.
using UniqueModule = UniqueWinHandle<HMODULE, FreeLibrary, NullModule>;

}  // namespace konnexa
