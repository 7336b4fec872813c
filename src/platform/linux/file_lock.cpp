// The file lock on Linux: flock() on the file's own open description, which every holder
// opens for itself, so that two holders in one process exclude each other as two processes do.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/linux/owned_fd.h"
#include "platform/platform_error.h"

namespace konnexa {

namespace {

class FlockFileLock : public FileLock {
public:
    explicit FlockFileLock(OwnedFd fd) : fd_(std::move(fd)) {}

    bool TryHold() override {
        if (!held_) {
            int result = 0;
            do {
                result = ::flock(fd_.Get(), LOCK_EX | LOCK_NB);
            } while (result != 0 && errno == EINTR);
            held_ = result == 0;
        }
        return held_;
    }

private:
    // Closing the descriptor lets go of the lock.
    OwnedFd fd_;
    bool held_ = false;
};

}  // namespace

FileLockOpening OpenFileLock(const std::string& path) {
    FileLockOpening opening;
    // Not inherited by programs started from here, which would keep holding the lock.
    OwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.Valid()) {
        opening.problem = SystemErrorText(static_cast<std::uint32_t>(errno));
        return opening;
    }
    opening.lock = std::make_unique<FlockFileLock>(std::move(fd));
    return opening;
}

}  // namespace konnexa
