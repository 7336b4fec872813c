#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace konnexa {

// The per-user lock that keeps a second copy of the program from running. The system lets go
// of it when its process ends, however it ends, so a lock never outlives its holder.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;

    // Lets go of the lock and removes its file; the destructor does the same.
    virtual void Release() = 0;
    // Puts `text` into the lock's file in place of what it held, for the starts that find the
    // lock held (ReadInstanceLockRecord); false when it cannot be written.
    virtual bool Record(std::string_view text) = 0;
};

struct InstanceLockAttempt {
    enum class Outcome {
        Acquired,     // this process holds the lock
        Held,         // another process of the user holds it
        Unavailable,  // no lock can be had here; `problem` says why
    };

    Outcome outcome = Outcome::Unavailable;
    // While Acquired: the lock, held as long as this lives.
    std::unique_ptr<InstanceLock> lock;
    // Acquired or Held: a folder that only the user may enter, where the lock lives; the
    // running instance's other files belong beside it.
    std::string folder;
    // Unavailable: what stood in the way, for the user.
    std::string problem;
};

// Tries once, without waiting, to take the lock `name` of the current user.
InstanceLockAttempt TryInstanceLock(std::string_view name);

// The two below exist where the lock is a file (Linux); the Windows lock is a named mutex.

// Tries once, without waiting, to take the lock `name` in `folder`, a folder of the user's own
// that nobody else may write to, such as the one of a file the lock stands for; it is made,
// with missing parents, when it does not exist. Unlike the folder of TryInstanceLock others may
// read it, so the lock's file holds nothing secret.
InstanceLockAttempt TryInstanceLockIn(const std::string& folder, std::string_view name);

// What the holder of the lock `name` in `folder` recorded, at most `limit` bytes; empty when
// there is nothing, or nothing of the user's own, to read.
std::string ReadInstanceLockRecord(const std::string& folder, std::string_view name,
                                   std::size_t limit);

}  // namespace konnexa
