#pragma once

namespace konnexa {

// The per-user lock "Konnexa" that keeps a second copy of the program from running: held by
// the first instance until its process ends, refused to every later one. On Windows a named
// mutex (platform/windows/instance_mutex.h); the Qt front end on Linux keeps its own lock file
// beside the socket over which a second start asks the first to show itself.
class InstanceLock {
public:
    enum class State { Held, Refused };

    virtual ~InstanceLock() = default;

    virtual State GetState() const = 0;
    bool Held() const { return GetState() == State::Held; }
};

}  // namespace konnexa
