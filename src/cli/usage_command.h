#pragma once

#include <cstdio>

#include "cli/log_command_options.h"
#include "usage/usage_periods.h"

namespace konnexa {

// konnexa-log --usage: writes the kept usage per program of the span and periods the options
// name, in their format, to out; the times back count from now. Messages go to err. Returns the
// exit code: 0 written, 1 the database could not be read or the output not written, 2 a span
// that ends before it starts.
int RunUsageCommand(const LogCommandOptions& options, std::FILE* out, std::FILE* err,
                    UsageMoment now);

}  // namespace konnexa
