// The file lock on Windows: LockFileEx on the first byte of the file, through a handle of the
// holder's own, so that two holders in one process exclude each other as two processes do.
#include "platform/file_lock.h"

#include <windows.h>

#include "platform/platform_error.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace konnexa {

namespace {

class LockFileExLock : public FileLock {
public:
    explicit LockFileExLock(UniqueFileHandle file) : file_(std::move(file)) {}
    ~LockFileExLock() override {
        if (held_) {
            OVERLAPPED at{};
            UnlockFileEx(file_.Get(), 0, 1, 0, &at);
        }
    }
    LockFileExLock(const LockFileExLock&) = delete;
    LockFileExLock& operator=(const LockFileExLock&) = delete;

    bool TryHold() override {
        if (!held_) {
            OVERLAPPED at{};
            held_ = LockFileEx(file_.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                               1, 0, &at) != 0;
        }
        return held_;
    }

private:
    UniqueFileHandle file_;
    bool held_ = false;
};

}  // namespace

FileLockOpening OpenFileLock(const std::string& path) {
    FileLockOpening opening;
    const std::wstring wide = WideFromUtf8(path);
    if (path.empty() || wide.empty()) {
        opening.problem = SystemErrorText(ERROR_INVALID_NAME);
        return opening;
    }
    UniqueFileHandle file(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        opening.problem = SystemErrorText(GetLastError());
        return opening;
    }
    opening.lock = std::make_unique<LockFileExLock>(std::move(file));
    return opening;
}

}  // namespace konnexa
