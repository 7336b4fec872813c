#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/file_lock.h"
#include "usage/usage_delta.h"
#include "usage/usage_store.h"

namespace konnexa {

// Takes the usage counting's figures of each refresh, sums them per program and local hour and
// writes them to the store in one transaction once a minute and when asked to finish (at the
// program's end), so that a killed program loses at most a minute. What a store cannot take
// for a passing reason (locked, disk full) is kept and written with the next minute's figures;
// a store that cannot be used at all lets the program go on without history.
//
// Programs that share a database (the window and a recording konnexa-log of one user) count the
// same connections: only one of them writes, the holder of the lock file beside the database
// (its path with ".lock"). The others drop their figures and try the lock at each refresh; one
// that takes it over writes what it counts from its next refresh on, so a handover loses at
// most one refresh's figures and never counts any twice.
class UsageRecorder {
public:
    using Clock = std::chrono::system_clock;

    explicit UsageRecorder(UsageStore& store,
                           std::chrono::seconds writeEvery = std::chrono::seconds(60));

    // One refresh's figures, counted at time. Returns a German message for the user when the
    // store has something to say that was not said before: a failure after a good write, or
    // the note that a damaged file was moved aside.
    std::optional<std::string> Add(Clock::time_point time, std::span<const UsageDelta> deltas);

    // Writes whatever is held now; the same message rule as Add.
    std::optional<std::string> Finish(Clock::time_point time);

    // Program-and-hour sums not yet in the store.
    std::size_t PendingBuckets() const { return pending_.size(); }
    // The sums not yet in the store, by program and local hour.
    const std::map<std::pair<std::string, UsageMoment>, UsageAmount>& Pending() const {
        return pending_;
    }
    // How many writes went into the store; what was pending is there now.
    std::uint64_t Writes() const { return writes_; }
    // Whether this recorder holds the database's lock and writes.
    bool Recording() const { return holding_; }

private:
    // Tries the lock, opening its file first where that has not worked yet.
    bool TryLock();
    std::optional<std::string> WritePending(Clock::time_point time);
    std::optional<std::string> NewMessage();

    UsageStore& store_;
    std::chrono::seconds writeEvery_;
    std::optional<Clock::time_point> lastWrite_;
    std::map<std::pair<std::string, UsageMoment>, UsageAmount> pending_;
    std::string lastMessage_;
    std::unique_ptr<FileLock> lock_;
    // Why the lock file cannot be opened; empty while it is.
    std::string lockProblem_;
    bool holding_ = false;
    std::uint64_t writes_ = 0;
};

}  // namespace konnexa
