#include "usage/usage_recorder.h"

#include <vector>

#include "texts/usage.h"

namespace konnexa {

UsageRecorder::UsageRecorder(UsageStore& store, std::chrono::seconds writeEvery)
    : store_(store), writeEvery_(writeEvery) {}

std::optional<std::string> UsageRecorder::Add(Clock::time_point time,
                                              std::span<const UsageDelta> deltas) {
    if (store_.State() != UsageStoreState::Closed) {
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
    } else if (store_.State() == UsageStoreState::Closed) {
        pending_.clear();
    }
    return NewMessage();
}

std::optional<std::string> UsageRecorder::NewMessage() {
    std::string message = store_.Message();
    if (!message.empty()) {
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
