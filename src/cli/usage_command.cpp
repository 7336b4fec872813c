/*
 * Runs konnexa-log --usage. The --since and --until arguments are resolved against now, and a span
 * that does not start before it ends is refused. The database is then opened read-only and summed
 * per program over the span. The totals are formatted as a text block, as CSV lines under a
 * header, or as JSON records, and written to out in one piece.
 */
#include "cli/usage_command.h"

#include <limits>
#include <optional>
#include <string>

#include "log/csv_log.h"
#include "log/usage_log.h"
#include "platform/standard_streams.h"
#include "texts/log_command.h"
#include "usage/usage_store.h"

namespace konnexa {

int RunUsageCommand(const LogCommandOptions& options, std::FILE* out, std::FILE* err,
                    UsageMoment now) {
    UsageReport report;
    if (options.since) {
        report.since = ResolveUsageTime(*options.since, now);
    }
    if (options.until) {
        report.until = ResolveUsageTime(*options.until, now);
    }
    report.grouping = options.usageGrouping;
    // The check needs both bounds; an equal pair such as since 10 and until 10 is refused too.
    if (report.since && report.until && *report.since >= *report.until) {
        WriteMessage(err, std::string(texts::kLogCommandPrefix) +
                              std::string(texts::kSinceNotBeforeUntil) + "\n");
        return 2;
    }

    UsageStoreOptions storeOptions;
    // An empty --database falls back to the user's data folder; an empty path then means no such
    // folder was found, and nothing is opened.
    storeOptions.path =
        options.databaseFile.empty() ? DefaultUsageDatabasePath() : options.databaseFile;
    storeOptions.readOnly = true;
    if (storeOptions.path.empty()) {
        WriteMessage(err, std::string(texts::kLogCommandPrefix) +
                              std::string(texts::kNoUserDataFolder) + "\n");
        return 1;
    }
    UsageStore store(storeOptions);
    // A missing bound spans everything: since 0, or until the largest moment.
    const auto totals = store.Totals(report.since.value_or(0),
                                     report.until.value_or(std::numeric_limits<UsageMoment>::max()),
                                     report.grouping);
    if (!totals) {
        WriteMessage(err, std::string(texts::kLogCommandPrefix) + store.Message() + "\n");
        return 1;
    }

    std::string text;
    switch (options.format) {
        case LogFormat::Text:
            text = UsageLogBlock(*totals, report);
            break;
        case LogFormat::Csv:
            // CSV gets its header line even without totals; JSON gets one record per total and no
            // framing around them, so an empty result writes nothing.
            text = CsvHeaderOf(UsageRecordFieldNames());
            for (const UsageTotal& total : *totals) {
                AppendUsageCsvRecord(text, total, report);
            }
            break;
        case LogFormat::Json:
            for (const UsageTotal& total : *totals) {
                AppendUsageJsonRecord(text, total, report);
            }
            break;
    }
    // JSON is UTF-8 by its definition on every platform; the other formats are text files of
    // the platform.
    if (const std::error_code error = WriteWhole(
            out, text,
            options.format == LogFormat::Json ? StreamEncoding::Utf8 : StreamEncoding::FileText)) {
        WriteMessage(err, std::string(texts::kLogCommandPrefix) +
                              texts::StandardOutputFailed(error.message()) + "\n");
        return 1;
    }
    return 0;
}

}  // namespace konnexa
