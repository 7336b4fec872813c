#pragma once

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

}  // namespace konnexa
