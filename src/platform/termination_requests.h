#pragma once

#include <memory>

#include "platform/notification.h"

namespace konnexa {

// Requests from outside the program to end it (on Linux the signals SIGTERM and SIGINT, and
// SIGHUP when the session hangs up; on Windows the console's Ctrl+C, Ctrl+Break and close),
// made visible on the window thread: the notification is raised when one has arrived. A signal
// that was ignored when the program started (SIGHUP under nohup, SIGINT in a job a script
// started in the background) stays ignored and is no request.
class TerminationRequests {
public:
    virtual ~TerminationRequests() = default;

    // Raised while a request waits; null when requests cannot be watched.
    virtual const Notification* Notifier() const = 0;
    // Consumes the waiting requests; true when there was at least one.
    virtual bool Take() = 0;
};

// Starts watching for the system's termination requests; there is one watcher per process, made
// by the thread that waits for them (the window's or the program's main thread), which outlives
// it.
// A request also ends a call that blocks the watching thread (an open or a write that waits
// for a reader): on Linux it is interrupted, on Windows its file operation is cancelled, so
// that the program can end instead of waiting on.
std::unique_ptr<TerminationRequests> WatchTerminationRequests();

// True once a termination request has arrived in this process, also after it was taken.
// Callers whose blocking call was interrupted give up instead of calling again.
bool TerminationRequested();

}  // namespace konnexa
