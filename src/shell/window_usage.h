#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/connection_end_source.h"
#include "shell/grouped_lines.h"
#include "shell/usage_page.h"
#include "usage/live_usage_counting.h"
#include "usage/usage_recorder.h"
#include "usage/usage_store.h"

namespace konnexa {

class ConnectionMonitor;
struct Platform;

// The window's usage counting: counts every program's TCP traffic at each refresh of the
// connection list, and at the sample timer's ticks while no refresh of the list did, and keeps
// it in the database, which the window shares with a recording konnexa-log of the user (one of
// them writes, see UsageRecorder). Messages for the user are returned once each.
class WindowUsage {
public:
    using Clock = std::chrono::system_clock;

    // An empty databasePath counts without keeping anything.
    WindowUsage(ConnectionMonitor& monitor, Platform& platform, const std::string& databasePath,
                int keepDays);
    ~WindowUsage();
    WindowUsage(const WindowUsage&) = delete;
    WindowUsage& operator=(const WindowUsage&) = delete;

    // After a refresh of the connection list, which counted.
    std::optional<std::string> ListRefreshed(Clock::time_point time);
    // A tick of the sample timer: counts for itself when no refresh of the list counted since
    // the tick before.
    std::optional<std::string> SampleTick(Clock::time_point time);
    // At the program's end: writes what is held.
    std::optional<std::string> Finish(Clock::time_point time);

    const UsageCounter& Counter() const { return counting_.Counter(); }
    bool Kept() const { return recorder_ != nullptr; }
    bool KeptElsewhere() const { return recorder_ && !recorder_->Recording(); }

    // The counted traffic of the program of a process column's text ("  812 /usr/bin/curl");
    // kNoProcessText stands for the endpoints without a known owner.
    std::optional<GroupTraffic> TrafficOfGroup(std::string_view processText);

    // What the page "Verbrauch" shows at now: the live counts and the kept figures with what is
    // not yet written. The database is read again after each write, and at least once a minute
    // for the writes of another program.
    UsagePageFacts PageFacts(UsageMoment now);

private:
    std::optional<std::string> TakeCounts(Clock::time_point time);

    ProcessSource& processes_;
    // Stands in for a platform that tells no connection ends.
    ConnectionEndSource noEnds_;
    LiveUsageCounting counting_;
    std::unique_ptr<UsageStore> store_;
    std::unique_ptr<UsageRecorder> recorder_;
    bool countedSinceTick_ = false;
    // The database's figures as last read, and when.
    struct KeptFigures {
        UsageMoment readAt = 0;
        std::uint64_t writes = 0;
        std::vector<ProgramPeriodUsage> periods;
        std::vector<UsageTotal> todayHours;
        std::vector<UsageTotal> monthDays;
    };
    std::optional<KeptFigures> kept_;
};

}  // namespace konnexa
