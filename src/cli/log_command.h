#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>

#include "cli/log_command_options.h"
#include "cli/metrics_export.h"
#include "cli/usage_recording.h"
#include "monitor/connection_monitor.h"
#include "platform/host_system.h"
#include "platform/notification.h"
#include "platform/reverse_resolver.h"

namespace konnexa {

// The time konnexa-log refreshes by: a steady clock and a wait for notifications that ends
// after a timeout at the latest, as WaitForNotification does. A test puts in a clock of its own.
struct LogTiming {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<std::optional<std::size_t>(std::span<const Notification* const>,
                                             std::chrono::milliseconds)>
        wait;
};

// The system's steady clock and WaitForNotification.
LogTiming SystemLogTiming();

// Runs the connection monitor and writes a log block after each refresh, as the options say.
// The monitor reads through resolver for host names; host names the machine's own name. Stops
// early, after the block being written, once stop (null for none) is raised. Blocks on the
// standard output are in the platform's file text encoding. Returns the process exit code: 0 when
// every block was written or the output's reader has gone (a pipe nobody reads any more, as
// after "| head -1": the run ends quietly), 1 when the output could not be written.
// Refreshes start on a fixed period, one interval after the start of the one before; one that
// took longer than the interval is followed at once, without catching up on those it missed.
// A recording (null for none) is told of each refresh and finished when the run ends, however
// it ends. So is an export of the figures (null for none) told of each refresh.
int RunLogCommand(const LogCommandOptions& options, ConnectionMonitor& monitor,
                  ReverseResolver& resolver, HostSystem& host, std::FILE* out, std::FILE* err,
                  const Notification* stop, const LogTiming& timing = SystemLogTiming(),
                  UsageRecording* recording = nullptr, MetricsExport* metrics = nullptr);

}  // namespace konnexa
