#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/log_command_options.h"
#include "cli/metrics_server.h"
#include "metrics/endpoint_tally.h"
#include "metrics/metrics_exposition.h"
#include "usage/live_usage_counting.h"

namespace konnexa {

// konnexa-log's --metrics-listen and --metrics-file: after each refresh, the figures of the
// tables it read and of the usage counting are written once as text, then served and written
// into the file. Problems are told on err as messages of the program.
class MetricsExport {
public:
    // tally is the source the monitor reads through; counting (null for none) gives the bytes.
    // server is null without --metrics-listen.
    MetricsExport(const LogCommandOptions& options, TallyingEndpointSource& tally,
                  const LiveUsageCounting* counting, std::unique_ptr<MetricsServer> server,
                  std::FILE* err);
    ~MetricsExport();
    MetricsExport(const MetricsExport&) = delete;
    MetricsExport& operator=(const MetricsExport&) = delete;

    // After each refresh, with the time the refresh took.
    void Refreshed(std::chrono::duration<double> took);

private:
    TallyingEndpointSource& tally_;
    const LiveUsageCounting* counting_;
    std::unique_ptr<MetricsServer> server_;
    std::string file_;
    std::FILE* err_;
    MetricsExposition exposition_;
    std::uint64_t refreshes_ = 0;
    // A file that cannot be written is told once, and again after it could be written.
    bool fileFailing_ = false;
};

}  // namespace konnexa
