#pragma once

#include <memory>
#include <string>

namespace konnexa {

// A lock on a file, held by at most one holder at a time, also among the programs of one
// process. The system lets go of it when its holder's process ends, however it ends, so a lock
// never outlives its holder and nothing has to expire.
class FileLock {
public:
    virtual ~FileLock() = default;

    // Tries once, without waiting, to take the lock; true while this holds it (also when it
    // held it already). False while another holds it or when the system refuses.
    virtual bool TryHold() = 0;
};

struct FileLockOpening {
    // The lock, not yet held; absent when the file could not be opened.
    std::unique_ptr<FileLock> lock;
    // What stood in the way, for the user.
    std::string problem;
};

// Opens the lock file path (UTF-8), making it where it is missing; its content is never read.
FileLockOpening OpenFileLock(const std::string& path);

}  // namespace konnexa
