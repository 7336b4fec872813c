/*
 * Counts each program's traffic through a LiveUsageCounting and, when a database path is given,
 * hands the counted deltas to a UsageRecorder that writes them to a UsageStore. Two calls drive
 * the counting: ListRefreshed runs after the connection list has counted, and SampleTick counts on
 * its own only when no refresh has counted since the tick before. Both end in TakeCounts, which
 * drains the counter's deltas. TrafficOfGroup maps a process column's text to one program's
 * counts. PageFacts joins the database's figures, cached in kept_, with the amounts the recorder
 * has not yet written.
 */
#include "shell/window_usage.h"

#include <charconv>
#include <map>
#include <utility>

#include "monitor/connection_monitor.h"
#include "monitor/process_groups.h"
#include "platform/platform.h"
#include "usage/usage_periods.h"

namespace konnexa {
namespace {

// How long figures read from the database stand while this program writes nothing.
constexpr UsageMoment kKeptFiguresFor = 60;

// Adds both directions into sum. PageFacts uses it to fold pending amounts into the today, week
// and month totals.
void Add(UsageAmount& sum, const UsageAmount& amount) {
    sum.bytesSent += amount.bytesSent;
    sum.bytesReceived += amount.bytesReceived;
}

// The pid at the start of a process column's text; nothing for one without.
std::optional<std::uint32_t> PidOf(std::string_view processText) {
    // Leading blanks are skipped because the column pads the pid: "  812 /usr/bin/curl" gives 812,
    // and a text of blanks only gives nothing.
    const std::size_t first = processText.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    std::uint32_t pid = 0;
    const char* begin = processText.data() + first;
    const char* end = processText.data() + processText.size();
    const auto [after, error] = std::from_chars(begin, end, pid);
    // from_chars stops at the first non-digit; a text with no leading digit, or a number too large
    // for uint32, gives nothing.
    if (error != std::errc() || after == begin) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace

// When the platform tells no connection ends, counting_ gets noEnds_. noEnds_ is declared before
// counting_, so it is constructed before it is handed over.
WindowUsage::WindowUsage(ConnectionMonitor& monitor, Platform& platform,
                         const std::string& databasePath, int keepDays)
    : processes_(*platform.processes),
      counting_(monitor, *platform.endpoints,
                platform.connectionEnds ? *platform.connectionEnds : noEnds_, *platform.processes) {
    // With no path, store_ and recorder_ stay null, so Kept() is false and TakeCounts throws the
    // deltas away.
    if (databasePath.empty()) {
        return;
    }
    UsageStoreOptions options;
    options.path = databasePath;
    options.keepDays = keepDays;
    store_ = std::make_unique<UsageStore>(std::move(options));
    // recorder_ refers to *store_. store_ is declared first, so it is destroyed after the
    // recorder.
    recorder_ = std::make_unique<UsageRecorder>(*store_);
}

WindowUsage::~WindowUsage() = default;

std::optional<std::string> WindowUsage::ListRefreshed(Clock::time_point time) {
    // Marks this tick period as counted, so the next SampleTick does not count a second time.
    countedSinceTick_ = true;
    return TakeCounts(time);
}

std::optional<std::string> WindowUsage::SampleTick(Clock::time_point time) {
    // The flag is cleared on every tick. In the order refresh, tick, tick, the first tick is
    // skipped and the second one counts.
    const bool counted = countedSinceTick_;
    countedSinceTick_ = false;
    if (counted) {
        return std::nullopt;
    }
    counting_.CountWithoutList();
    return TakeCounts(time);
}

std::optional<std::string> WindowUsage::Finish(Clock::time_point time) {
    // The last counts are handed over before the recorder finishes. When the recorder's final
    // message exists, it replaces the one from TakeCounts, so at most one message is returned.
    std::optional<std::string> message = TakeCounts(time);
    if (recorder_) {
        if (std::optional<std::string> last = recorder_->Finish(time)) {
            message = std::move(last);
        }
    }
    return message;
}

std::optional<std::string> WindowUsage::TakeCounts(Clock::time_point time) {
    // Deltas are taken even when nothing is kept, so the counter does not keep piling them up.
    const std::vector<UsageDelta> deltas = counting_.Counter().TakeDeltas();
    if (!recorder_) {
        return std::nullopt;
    }
    return recorder_->Add(time, deltas);
}

std::optional<GroupTraffic> WindowUsage::TrafficOfGroup(std::string_view processText) {
    std::optional<ProgramUsage> usage;
    // Empty text, kNoProcessText and pid 0 are all counted under the system program.
    if (processText.empty() || processText == kNoProcessText) {
        usage = Counter().Program(kUsageProgramSystem);
    } else if (const std::optional<std::uint32_t> pid = PidOf(processText)) {
        if (*pid == 0) {
            usage = Counter().Program(kUsageProgramSystem);
        } else if (const std::optional<ProcessImage> image = processes_.ProcessImageOf(*pid)) {
            // Programs are keyed by the image's full path, or by its file name when the path is
            // empty. A pid with no known image gives nothing.
            usage = Counter().Program(image->fullPath.empty() ? image->fileName : image->fullPath);
        }
    }
    if (!usage) {
        return std::nullopt;
    }
    // With what its connections open at the start had moved, as the rows show it.
    GroupTraffic traffic{usage->bytesSentBefore + usage->bytesSent,
                         usage->bytesReceivedBefore + usage->bytesReceived, std::nullopt,
                         std::nullopt};
    // The rates stay empty until the counter knows them, and they are cast to whole bytes per
    // second.
    if (Counter().RatesKnown()) {
        traffic.sentRate = static_cast<std::uint64_t>(usage->sentPerSecond);
        traffic.receivedRate = static_cast<std::uint64_t>(usage->receivedPerSecond);
    }
    return traffic;
}

UsagePageFacts WindowUsage::PageFacts(UsageMoment now) {
    UsagePageFacts facts;
    facts.now = now;
    facts.live = Counter().Programs();
    facts.endsTold = counting_.EndsTold();
    // store_ is never null when Kept() is true, because both pointers are created together, and &&
    // stops before store_ is touched otherwise.
    facts.kept = Kept() && store_->State() != UsageStoreState::Closed;
    facts.keptElsewhere = KeptElsewhere();
    if (!store_) {
        return facts;
    }
    const UsageMoment dayStart = LocalDayStart(now);
    const UsageMoment weekStart = LocalWeekStart(now);
    const UsageMoment monthStart = LocalMonthStart(now);
    // Read again after a write, after a minute, or on a new day.
    if (!kept_ || kept_->writes != recorder_->Writes() || now - kept_->readAt >= kKeptFiguresFor ||
        now < kept_->readAt || LocalDayStart(kept_->readAt) != dayStart) {
        KeptFigures figures;
        figures.readAt = now;
        figures.writes = recorder_->Writes();
        // A failed read gives empty lists, not an error.
        figures.periods = store_->Summary(now).value_or(std::vector<ProgramPeriodUsage>{});
        figures.todayHours = store_
                                 ->Totals(dayStart, NextLocalPeriodStart(now, UsageGrouping::Day),
                                          UsageGrouping::Hour)
                                 .value_or(std::vector<UsageTotal>{});
        figures.monthDays =
            store_
                ->Totals(monthStart, NextLocalPeriodStart(now, UsageGrouping::Month),
                         UsageGrouping::Day)
                .value_or(std::vector<UsageTotal>{});
        kept_ = std::move(figures);
    }
    // These are copies, so the pending amounts added below never enter the cache.
    facts.periods = kept_->periods;
    facts.todayHours = kept_->todayHours;
    facts.monthDays = kept_->monthDays;
    // What is not yet written counts as well.
    std::map<std::string, ProgramPeriodUsage, std::less<>> pendingPeriods;
    // Each pending amount is keyed by program and hour, and it is added to every period that hour
    // falls in. A month's row uses the local day of the hour.
    for (const auto& [key, amount] : recorder_->Pending()) {
        const auto& [program, hour] = key;
        ProgramPeriodUsage& periods = pendingPeriods[program];
        periods.program = program;
        if (hour >= dayStart) {
            Add(periods.today, amount);
            facts.todayHours.push_back({hour, program, amount});
        }
        if (hour >= weekStart) {
            Add(periods.week, amount);
        }
        if (hour >= monthStart) {
            Add(periods.month, amount);
            facts.monthDays.push_back({LocalDayStart(hour), program, amount});
        }
    }
    // Pending totals are appended after the database's rows, so a program can appear twice in
    // facts.periods.
    for (auto& [program, periods] : pendingPeriods) {
        facts.periods.push_back(std::move(periods));
    }
    return facts;
}

}  // namespace konnexa
