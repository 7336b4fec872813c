#pragma once

#include <memory>

namespace konnexa {

// Requests from outside the program to end it (on Linux the signals SIGTERM and SIGINT, and
// SIGHUP when the session hangs up), made visible on the window thread: NotifyHandle becomes
// readable when one has arrived.
class TerminationRequests {
public:
    virtual ~TerminationRequests() = default;

    // A file descriptor that is readable while a request waits, or -1 when there is none.
    virtual int NotifyHandle() const = 0;
    // Consumes the waiting requests; true when there was at least one.
    virtual bool Take() = 0;
};

// Starts watching for the system's termination requests; there is one watcher per process.
std::unique_ptr<TerminationRequests> WatchTerminationRequests();

}  // namespace konnexa
