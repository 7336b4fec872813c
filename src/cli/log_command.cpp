#include "cli/log_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "log/connection_log.h"
#include "log/csv_log.h"
#include "log/endpoint_record.h"
#include "log/event_text_log.h"
#include "log/iso_time.h"
#include "log/json_log.h"
#include "log/process_log.h"
#include "monitor/connection_journal.h"
#include "monitor/connection_monitor.h"
#include "platform/file_output.h"
#include "platform/file_text.h"
#include "platform/notification.h"
#include "platform/standard_streams.h"
#include "texts/commands.h"
#include "texts/log.h"
#include "texts/log_command.h"

namespace konnexa {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The title line's status text: the hint of the connection page's refresh command.
constexpr std::string_view kStatusText = texts::kConnectionsCaption;
// The title line of a block of processes.
constexpr std::string_view kProcessStatusText = texts::kProcessBlockTitle;

// Waits until the deadline, handing host-name answers to the monitor as they arrive. Returns
// false when the stop notification was raised. With untilResolved, returns early once no
// lookup is pending.
bool WaitAndResolve(const LogTiming& timing, ConnectionMonitor& monitor, ReverseResolver& resolver,
                    const Notification* stop, Clock::time_point deadline, bool untilResolved) {
    for (;;) {
        monitor.DrainLookupAnswers();
        if (untilResolved && monitor.PendingLookups() == 0) {
            return true;
        }
        const auto now = timing.now();
        if (now >= deadline) {
            return true;
        }
        const Notification* const watched[] = {stop, resolver.Notifier()};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        const auto ready =
            timing.wait(watched, std::min<std::chrono::milliseconds>(left, 60'000ms));
        if (ready == 0u) {
            return false;
        }
    }
}

// Milliseconds with one decimal, written with a decimal comma like every number of the program.
std::string FormatMilliseconds(double milliseconds) {
    const auto tenths = static_cast<long long>(std::llround(milliseconds * 10.0));
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// Waits longer than about thirty years are cut to that, so that the time point stays within
// what the clock can count (a larger one would overflow and the wait would end at once).
constexpr double kLongestWaitSeconds = 1e9;

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::min(seconds, kLongestWaitSeconds)));
}

// The start of the next refresh: one interval after the planned start of the last one, so that
// late wake-ups do not add up; but never in the past, so that after a refresh that took longer
// than the interval the next one follows at once and the missed ones are not made up.
Clock::time_point NextRefreshStart(Clock::time_point planned, Clock::duration interval,
                                   Clock::time_point now) {
    return std::max(planned + interval, now);
}

// How the output of a refresh went.
enum class Written {
    Whole,
    // The pipe's reader has gone ("| head -1"): it asked for no more, which ends the run
    // quietly.
    ReaderGone,
    // It could not be written; the message is out.
    Failed,
};

// Writes each refresh's output in the chosen format, to the standard output or into the file.
class LogOutput {
public:
    LogOutput(const LogCommandOptions& options, std::FILE* out, std::FILE* err)
        : options_(options), out_(out), err_(err) {}

    // The output of one refresh.
    Written WriteRefresh(ConnectionMonitor& monitor, ConnectionJournal* journal,
                         ConnectionJournal::Clock::time_point steadyTime,
                         std::chrono::system_clock::time_point time, std::uint64_t refresh) {
        std::string text;
        if (options_.events) {
            text = EventText(journal->Collect(steadyTime), time, refresh);
        } else if (options_.byProcess) {
            text = ProcessRecords(monitor, time, refresh);
        } else if (options_.format == LogFormat::Text) {
            // The title line has the time of writing, as the window's log has.
            text = ConnectionLogBlock(monitor.List(), kStatusText,
                                      LocalLogDateTime(std::time(nullptr)), Selection(monitor));
        } else {
            text = BlockRecords(monitor.List(), time, refresh);
        }
        if (options_.format == LogFormat::Csv && NeedsHeader()) {
            text.insert(0, options_.byProcess ? CsvHeaderOf(ProcessRecordFieldNames())
                                              : CsvHeader(options_.events));
        }
        // JSON is UTF-8 by its definition on every platform; the other formats are text files
        // of the platform.
        return Write(text, options_.format == LogFormat::Json ? StreamEncoding::Utf8
                                                              : StreamEncoding::FileText);
    }

private:
    // A CSV has its header once at the top: before the first refresh's rows, and before each
    // refresh's rows that replace the file. Rows added to a file that has some already follow
    // the header written there.
    bool NeedsHeader() {
        if (options_.replace) {
            return true;
        }
        if (std::exchange(headerWritten_, true)) {
            return false;
        }
        return options_.outputFile.empty() || !FileHasContent(options_.outputFile);
    }

    RowSelection Selection(const ConnectionMonitor& monitor) const {
        if (options_.filter.Empty()) {
            return {};
        }
        const ReportList& list = monitor.List();
        return [this, &list](std::size_t row) {
            const auto fields = FieldsOfRow(list, row);
            return fields && options_.filter.Matches(*fields);
        };
    }

    void AppendRecord(std::string& out, const LogRecord& record) const {
        if (options_.format == LogFormat::Csv) {
            AppendCsvRecord(out, record);
        } else {
            AppendJsonRecord(out, record);
        }
    }

    std::string BlockRecords(const ReportList& list, std::chrono::system_clock::time_point time,
                             std::uint64_t refresh) const {
        const std::string isoTime = LocalIsoDateTime(time);
        std::string text;
        text.reserve(list.Count() * 256);
        for (std::size_t row = 0; row < list.Count(); ++row) {
            const auto fields = FieldsOfRow(list, row);
            if (fields && options_.filter.Matches(*fields)) {
                AppendRecord(text, LogRecord{*fields, isoTime, refresh, std::nullopt});
            }
        }
        return text;
    }

    // The list summed up per process, of the rows the filter picks.
    std::string ProcessRecords(const ConnectionMonitor& monitor,
                               std::chrono::system_clock::time_point time,
                               std::uint64_t refresh) const {
        const std::vector<ProcessGroup> groups = GroupByProcess(monitor.List(), Selection(monitor));
        if (options_.format == LogFormat::Text) {
            return ProcessLogBlock(groups, kProcessStatusText,
                                   LocalLogDateTime(std::time(nullptr)));
        }
        const std::string isoTime = LocalIsoDateTime(time);
        std::string text;
        for (const ProcessGroup& group : groups) {
            if (options_.format == LogFormat::Csv) {
                AppendProcessCsvRecord(text, group, isoTime, refresh);
            } else {
                AppendProcessJsonRecord(text, group, isoTime, refresh);
            }
        }
        return text;
    }

    std::string EventText(const std::vector<ConnectionEvent>& events,
                          std::chrono::system_clock::time_point time, std::uint64_t refresh) const {
        const std::string stamp = options_.format == LogFormat::Text
                                      ? LocalLogDateTime(std::chrono::system_clock::to_time_t(time))
                                      : LocalIsoDateTime(time);
        std::string text;
        for (const ConnectionEvent& event : events) {
            if (event.kind == ConnectionEventKind::Present && options_.noPresent) {
                continue;
            }
            const EndpointFields fields = FieldsOfEvent(event);
            const bool changed = event.kind == ConnectionEventKind::Changed;
            if (!options_.filter.Matches(fields,
                                         changed ? std::optional(event.oldState) : std::nullopt)) {
                continue;
            }
            const EventDetail detail{event.kind, event.oldState,
                                     std::chrono::duration<double>(event.seen).count()};
            if (options_.format == LogFormat::Text) {
                AppendTextEvent(text, fields, detail, stamp);
            } else {
                AppendRecord(text, LogRecord{fields, stamp, refresh, detail});
            }
        }
        return text;
    }

    static bool FileHasContent(const std::string& fileName) {
        std::error_code error;
        const std::filesystem::path path(std::u8string(fileName.begin(), fileName.end()));
        const auto size = std::filesystem::file_size(path, error);
        return !error && size > 0;
    }

    // Each refresh's text goes out whole or, into a file, not at all.
    Written Write(const std::string& text, StreamEncoding encoding) {
        if (options_.outputFile.empty()) {
            // A refresh without changes writes nothing; a reader that has gone (the end of
            // "| head -1") still ends the run now rather than at the next change.
            if (text.empty()) {
                return ReaderHasGone(out_) ? Written::ReaderGone : Written::Whole;
            }
            return Outcome(WriteWhole(out_, text, encoding), [](const std::string& error) {
                return texts::StandardOutputFailed(error);
            });
        }
        if (!options_.replace && text.empty()) {
            return Written::Whole;
        }
        const std::string bytes = encoding == StreamEncoding::FileText ? FileText(text) : text;
        return Outcome(options_.replace ? OverwriteFile(options_.outputFile, bytes)
                                        : AppendToFile(options_.outputFile, bytes),
                       [this](const std::string& error) {
                           return texts::OutputFileFailed(options_.outputFile, error);
                       });
    }

    // A pipe without a reader, the standard output or a named pipe given as the file, is a
    // reader that has gone; any other error is told with what could not be written.
    template <typename Message>
    Written Outcome(std::error_code error, const Message& message) {
        if (!error) {
            return Written::Whole;
        }
        if (error == std::errc::broken_pipe) {
            return Written::ReaderGone;
        }
        WriteMessage(err_, std::string(texts::kLogCommandPrefix) + message(error.message()) + "\n");
        return Written::Failed;
    }

    const LogCommandOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    bool headerWritten_ = false;
};

// The refreshes and their blocks, as RunLogCommand says.
int LogBlocks(const LogCommandOptions& options, ConnectionMonitor& monitor,
              ReverseResolver& resolver, HostSystem& host, std::FILE* out, std::FILE* err,
              const Notification* stop, const LogTiming& timing, UsageRecording* recording,
              MetricsExport* metrics) {
    monitor.switches.allEndpoints = !options.established;
    // Established connections are TCP connections: UDP endpoints have no state to be in.
    monitor.switches.showUdp = !options.noUdp && !options.established;
    monitor.switches.showIpv6 = !options.noIpv6;
    monitor.switches.byName = !options.numeric;
    monitor.LocalHostName = host.HostName();

    // The journal listens to the list only when events are asked for.
    std::optional<ConnectionJournal> journal;
    if (options.events) {
        journal.emplace(monitor.List());
    }
    LogOutput output(options, out, err);
    // Replacements of the file that an earlier run was ended in the middle of (a kill, a power
    // cut) left their new files beside it.
    if (!options.outputFile.empty()) {
        RemoveStaleReplacements(options.outputFile);
    }

    const Clock::duration interval = Seconds(options.intervalSeconds);
    // The period counts from the first refresh's own start, so that no refresh starts sooner
    // than an interval after the one before.
    Clock::time_point planned;
    bool stopping = false;
    for (long block = 1; options.count == 0 || block <= options.count; ++block) {
        if (block > 1) {
            planned = NextRefreshStart(planned, interval, timing.now());
            if (!WaitAndResolve(timing, monitor, resolver, stop, planned, false)) {
                break;
            }
        }

        const auto started = timing.now();
        if (block == 1) {
            planned = started;
        }
        const auto refreshTime = std::chrono::system_clock::now();
        monitor.UpdateConnectionList(monitor.List().Empty());
        const std::chrono::duration<double, std::milli> took = timing.now() - started;
        if (recording) {
            recording->Refreshed(refreshTime);
        }
        if (metrics) {
            metrics->Refreshed(took);
        }

        if (options.stats) {
            const RefreshFigures figures = monitor.LastRefresh();
            std::fputs(
                texts::RefreshStatsLine(std::to_string(block), FormatMilliseconds(took.count()),
                                        std::to_string(figures.rows), std::to_string(figures.added),
                                        std::to_string(figures.removed))
                    .c_str(),
                err);
            std::fflush(err);
        }

        if (options.resolveWaitSeconds > 0 && monitor.switches.byName) {
            stopping = !WaitAndResolve(timing, monitor, resolver, stop,
                                       timing.now() + Seconds(options.resolveWaitSeconds), true);
        }

        switch (output.WriteRefresh(monitor, journal ? &*journal : nullptr, started, refreshTime,
                                    static_cast<std::uint64_t>(block))) {
            case Written::Whole:
                break;
            case Written::ReaderGone:
                return 0;
            case Written::Failed:
                return 1;
        }

        if (stopping) {
            break;
        }
    }
    return 0;
}

}  // namespace

LogTiming SystemLogTiming() {
    return {
        [] { return Clock::now(); },
        [](std::span<const Notification* const> notifications, std::chrono::milliseconds timeout) {
            return WaitForNotification(notifications, timeout);
        }};
}

int RunLogCommand(const LogCommandOptions& options, ConnectionMonitor& monitor,
                  ReverseResolver& resolver, HostSystem& host, std::FILE* out, std::FILE* err,
                  const Notification* stop, const LogTiming& timing, UsageRecording* recording,
                  MetricsExport* metrics) {
    const int result =
        LogBlocks(options, monitor, resolver, host, out, err, stop, timing, recording, metrics);
    if (recording) {
        recording->Finish(std::chrono::system_clock::now());
    }
    return result;
}

}  // namespace konnexa
