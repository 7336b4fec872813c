#pragma once

#include <cstdio>

#include "cli/log_command_options.h"
#include "monitor/connection_monitor.h"
#include "platform/host_system.h"
#include "platform/notification.h"
#include "platform/reverse_resolver.h"

namespace konnexa {

// Runs the connection monitor and writes a log block after each refresh, as the options say.
// The monitor reads through resolver for host names; host names the machine's own name. Stops
// early, after the block being written, once stop (null for none) is raised. Blocks on the
// standard output are in the platform's file text encoding. Returns the process exit code: 0 when
// every block was written or the output's reader has gone (a pipe nobody reads any more, as
// after "| head -1": the run ends quietly), 1 when the output could not be written.
int RunLogCommand(const LogCommandOptions& options, ConnectionMonitor& monitor,
                  ReverseResolver& resolver, HostSystem& host, std::FILE* out, std::FILE* err,
                  const Notification* stop);

}  // namespace konnexa
