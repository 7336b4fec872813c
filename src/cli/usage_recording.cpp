/*
 * Holds the live usage counting for --record and, when a database path can be named, a store and a
 * recorder. The recorder takes the counted deltas at each refresh; Finish hands on the last
 * deltas, then lets the recorder write what it holds. The recorder's messages go to err with the
 * program's prefix.
 */
#include "cli/usage_recording.h"

#include <vector>

#include "platform/standard_streams.h"
#include "texts/log_command.h"
#include "texts/usage.h"

namespace konnexa {

UsageRecording::UsageRecording(ConnectionMonitor& monitor, EndpointTableSource& endpoints,
                               ConnectionEndSource& ends, ProcessSource& processes,
                               const std::string& databasePath, int keepDays, std::FILE* err)
    : counting_(monitor, endpoints, ends, processes), err_(err) {
    UsageStoreOptions options;
    options.path = databasePath.empty() ? DefaultUsageDatabasePath() : databasePath;
    options.keepDays = keepDays;
    // Without a folder the counting still runs, so Counting() stays usable, but store_ and
    // recorder_ stay null and nothing is kept.
    if (options.path.empty()) {
        Tell(std::string(texts::kNoUserDataFolder) + std::string(texts::kUsageNotKeptUntilEnd));
        return;
    }
    store_ = std::make_unique<UsageStore>(std::move(options));
    recorder_ = std::make_unique<UsageRecorder>(*store_);
}

UsageRecording::~UsageRecording() = default;

void UsageRecording::Refreshed(std::chrono::system_clock::time_point time) {
    const std::vector<UsageDelta> deltas = counting_.Counter().TakeDeltas();
    if (recorder_) {
        Tell(recorder_->Add(time, deltas));
        // Said each time another program takes the writing over, not at each refresh.
        if (recorder_->Recording() == toldElsewhere_) {
            toldElsewhere_ = !recorder_->Recording();
            if (toldElsewhere_) {
                Tell(std::string(texts::kUsageRecordedElsewhere));
            }
        }
    }
}

void UsageRecording::Finish(std::chrono::system_clock::time_point time) {
    // The figures of the last refresh are taken, should it not have been handed on yet.
    Refreshed(time);
    if (recorder_) {
        Tell(recorder_->Finish(time));
    }
}

void UsageRecording::Tell(const std::optional<std::string>& message) {
    if (message) {
        WriteMessage(err_, std::string(texts::kLogCommandPrefix) + *message + "\n");
    }
}

}  // namespace konnexa
