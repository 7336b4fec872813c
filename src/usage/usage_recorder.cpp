#include "usage/usage_recorder.h"

#include <utility>
#include <vector>

#include "texts/usage.h"

namespace konnexa {

UsageRecorder::UsageRecorder(UsageStore& store, std::chrono::seconds writeEvery)
    : store_(store), writeEvery_(writeEvery) {}

bool UsageRecorder::TryLock() {
    if (!lock_) {
        FileLockOpening opening = OpenFileLock(store_.Path() + ".lock");
        lock_ = std::move(opening.lock);
        lockProblem_ = std::move(opening.problem);
    }
    return lock_ && lock_->TryHold();
}

std::optional<std::string> UsageRecorder::Add(Clock::time_point time,
                                              std::span<const UsageDelta> deltas) {
    const bool wasHolding = holding_;
    holding_ = TryLock();
    // Figures counted while another program wrote may be in its last write: a recorder that
    // takes over keeps what comes after.
    const bool takenOver = holding_ && !wasHolding && lastWrite_;
    if (!holding_) {
        lastWrite_ = lastWrite_.value_or(time);
        return NewMessage();
    }
    if (store_.State() != UsageStoreState::Closed && !takenOver) {
        const UsageMoment hour = LocalHourStart(Clock::to_time_t(time));
        for (const UsageDelta& delta : deltas) {
            if (delta.bytesSent == 0 && delta.bytesReceived == 0) {
                continue;
            }
            UsageAmount& sum = pending_[{delta.program, hour}];
            sum.bytesSent += delta.bytesSent;
            sum.bytesReceived += delta.bytesReceived;
        }
    }
    if (!lastWrite_) {
        lastWrite_ = time;
        // What opening the store found (a damaged file moved aside, a newer schema) is told
        // with the first figures.
        return NewMessage();
    }
    // A clock put back also writes, rather than waiting for it to catch up.
    if (time - *lastWrite_ < writeEvery_ && time >= *lastWrite_) {
        return std::nullopt;
    }
    return WritePending(time);
}

std::optional<std::string> UsageRecorder::Finish(Clock::time_point time) {
    if (!holding_) {
        return NewMessage();
    }
    return WritePending(time);
}

std::optional<std::string> UsageRecorder::WritePending(Clock::time_point time) {
    lastWrite_ = time;
    if (store_.State() == UsageStoreState::Closed) {
        pending_.clear();
        return NewMessage();
    }
    std::vector<UsageBucket> buckets;
    buckets.reserve(pending_.size());
    for (const auto& [key, amount] : pending_) {
        buckets.push_back({key.first, key.second, amount.bytesSent, amount.bytesReceived});
    }
    if (store_.Write(buckets, Clock::to_time_t(time))) {
        pending_.clear();
        ++writes_;
    } else if (store_.State() == UsageStoreState::Closed) {
        pending_.clear();
    }
    return NewMessage();
}

std::optional<std::string> UsageRecorder::NewMessage() {
    std::string message = store_.Message();
    // A store that cannot be used at all says so itself; else a lock that cannot be had.
    if (!lockProblem_.empty() && store_.State() != UsageStoreState::Closed) {
        message = texts::UsageLockNotOpened(store_.Path() + ".lock", lockProblem_) +
                  std::string(texts::kUsageNotKeptUntilEnd);
    } else if (!message.empty()) {
        switch (store_.State()) {
            case UsageStoreState::Unavailable:
                message += texts::kUsageKeptForLater;
                break;
            case UsageStoreState::Closed:
                message += texts::kUsageNotKeptUntilEnd;
                break;
            case UsageStoreState::Open:
                break;
        }
    }
    if (message == lastMessage_) {
        return std::nullopt;
    }
    lastMessage_ = message;
    if (message.empty()) {
        return std::nullopt;
    }
    return message;
}

}  // namespace konnexa
