#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "usage/usage_delta.h"
#include "usage/usage_store.h"

namespace konnexa {

// Takes the usage counting's figures of each refresh, sums them per program and local hour and
// writes them to the store in one transaction once a minute and when asked to finish (at the
// program's end), so that a killed program loses at most a minute. What a store cannot take
// for a passing reason (locked, disk full) is kept and written with the next minute's figures;
// a store that cannot be used at all lets the program go on without history.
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

private:
    std::optional<std::string> WritePending(Clock::time_point time);
    std::optional<std::string> NewMessage();

    UsageStore& store_;
    std::chrono::seconds writeEvery_;
    std::optional<Clock::time_point> lastWrite_;
    std::map<std::pair<std::string, UsageMoment>, UsageAmount> pending_;
    std::string lastMessage_;
};

}  // namespace konnexa
