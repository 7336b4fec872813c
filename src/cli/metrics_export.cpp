#include "cli/metrics_export.h"

#include <utility>

#include "platform/file_output.h"
#include "platform/standard_streams.h"
#include "support/version.h"
#include "texts/log_command.h"

namespace konnexa {

MetricsExport::MetricsExport(const LogCommandOptions& options, TallyingEndpointSource& tally,
                             const LiveUsageCounting* counting,
                             std::unique_ptr<MetricsServer> server, std::FILE* err)
    : tally_(tally),
      counting_(counting),
      server_(std::move(server)),
      file_(options.metricsFile),
      err_(err),
      exposition_(options.metricsPrograms) {
    // Replacements of the file that an earlier run was ended in the middle of left their new
    // files beside it.
    if (!file_.empty()) {
        RemoveStaleReplacements(file_);
    }
}

MetricsExport::~MetricsExport() = default;

void MetricsExport::Refreshed(std::chrono::duration<double> took) {
    MetricsRefresh refresh;
    refresh.endpoints = tally_.TakeTally();
    // Without the system's byte figures the byte counters are left out, not shown as 0.
    if (counting_ && tally_.Traffic() == TrafficAvailability::Available) {
        refresh.traffic = counting_->Counter().Programs();
    }
    if (counting_ && counting_->EndsTold()) {
        refresh.lostEnds = counting_->Counter().LostEnds();
    }
    refresh.refreshes = ++refreshes_;
    refresh.refreshSeconds = took.count();
    refresh.version = VersionText(4);
    std::string text = exposition_.Text(refresh);

    if (!file_.empty()) {
        const std::error_code error = OverwriteFile(file_, text);
        if (error && !fileFailing_) {
            WriteMessage(err_, std::string(texts::kLogCommandPrefix) +
                                   texts::OutputFileFailed(file_, error.message()) + "\n");
        }
        fileFailing_ = static_cast<bool>(error);
    }
    if (server_) {
        server_->Publish(std::move(text));
    }
}

}  // namespace konnexa
