#pragma once

#include <cstdio>

#include "cli/log_command_options.h"
#include "platform/platform.h"

namespace konnexa {

// Runs the connection monitor on the platform and writes a log block after each refresh, as
// the options say. Stops early, after the block being written, once stopFd (a signalfd or any
// descriptor; -1 for none) becomes readable. Returns the process exit code: 0 when every block
// was written, 1 when the output could not be written.
int RunLogCommand(const LogCommandOptions& options, Platform& platform, std::FILE* out,
                  std::FILE* err, int stopFd);

}  // namespace konnexa
