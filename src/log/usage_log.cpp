/*
 * Writes per-program traffic totals, either ungrouped or grouped by hour, day or month, as a
 * padded text block and as CSV or JSON records. The block shows the period start and formatted
 * counts. The records give each total's start and end as ISO 8601 times together with the raw byte
 * counts, and they share one field walk so that CSV and JSON agree.
 */
#include "log/usage_log.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "log/connection_log.h"
#include "log/csv_log.h"
#include "log/endpoint_record.h"
#include "log/iso_time.h"
#include "log/json_log.h"
#include "log/log_lines.h"
#include "platform/local_time.h"
#include "support/format_count.h"
#include "support/utf8_text.h"
#include "texts/log.h"

namespace konnexa {
namespace {

constexpr std::array<std::string_view, 5> kUsageFieldNames = {
    "start", "end", "program", "bytes_sent", "bytes_received",
};

constexpr std::size_t kPeriodWidth = 16;  // "24.12.2026 18:00"
constexpr std::size_t kBytesWidth = 26;   // the largest count with its dots

// The hour form is 16 characters, matching kPeriodWidth; the day and month forms are shorter and
// get padded.
std::string PeriodText(UsageMoment start, UsageGrouping grouping) {
    const std::tm local = LocalTime(static_cast<std::time_t>(start));
    char text[64];
    switch (grouping) {
        case UsageGrouping::Hour:
            std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.tm_mday,
                          local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min);
            break;
        case UsageGrouping::Day:
            std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                          local.tm_year + 1900);
            break;
        case UsageGrouping::Month:
            std::snprintf(text, sizeof text, "%02d.%04d", local.tm_mon + 1, local.tm_year + 1900);
            break;
    }
    return text;
}

std::string TitleLine(const UsageReport& report) {
    // A missing since or until is passed on as an empty text.
    return texts::UsageReportTitle(
        report.since ? LocalLogDateTime(static_cast<std::time_t>(*report.since)) : std::string(),
        report.until ? LocalLogDateTime(static_cast<std::time_t>(*report.until)) : std::string());
}

void AppendUsageLine(std::string& block, const UsageReport& report, std::string_view period,
                     std::string_view sent, std::string_view received, std::string_view program) {
    // The period column appears only for grouped reports, in the header, the ruler and the rows
    // alike, so that the columns stay aligned.
    if (report.grouping) {
        AppendPadded(block, period, kPeriodWidth);
        block.push_back(' ');
    }
    // Counts are right-aligned so that their digits line up.
    block.append(PadLeft(sent, kBytesWidth)).push_back(' ');
    block.append(PadLeft(received, kBytesWidth)).push_back(' ');
    block.append(program).append(kLogLineEnd);
}

std::string UsageBytesText(std::uint64_t bytes) {
    return FormatCount(static_cast<std::int64_t>(bytes));
}

std::string IsoText(UsageMoment moment) {
    return LocalIsoDateTime(
        std::chrono::system_clock::from_time_t(static_cast<std::time_t>(moment)));
}

// Calls visit(name, value) for each field of a total's record, in the order of kUsageFieldNames.
template <typename Visit>
void ForEachUsageField(const UsageTotal& total, const UsageReport& report, Visit&& visit) {
    // Ungrouped, the record spans the report's since and until, either of which may be null.
    // Grouped, it spans the total's own period, from its start to the next local period start.
    std::optional<UsageMoment> start = report.since;
    std::optional<UsageMoment> end = report.until;
    if (report.grouping) {
        start = total.start;
        end = NextLocalPeriodStart(total.start, *report.grouping);
    }
    const auto moment = [&](std::string_view name, std::optional<UsageMoment> value) {
        if (value) {
            // The ISO text lives only for this visit call; CSV and JSON copy it into out at once.
            const std::string text = IsoText(*value);
            visit(name, FieldValue{FieldValue::Kind::Text, text});
        } else {
            visit(name, FieldValue{});
        }
    };
    moment(kUsageFieldNames[0], start);
    moment(kUsageFieldNames[1], end);
    visit(kUsageFieldNames[2], FieldValue{FieldValue::Kind::Text, total.program});
    // Byte counts are written as plain digits, without the grouping dots the block uses.
    visit(kUsageFieldNames[3], DigitsField(total.amount.bytesSent).Field());
    visit(kUsageFieldNames[4], DigitsField(total.amount.bytesReceived).Field());
}

}  // namespace

std::string UsageLogBlock(std::span<const UsageTotal> totals, const UsageReport& report) {
    std::string block = TitleLine(report);
    block.append(kLogLineEnd);
    AppendUsageLine(block, report, texts::kUsagePeriodColumn, texts::kUsageSentColumn,
                    texts::kUsageReceivedColumn, texts::kUsageProgramColumn);
    const std::string ruler(kLogRulerWidth, '-');
    // The program column's dashes run the full 70.
    AppendUsageLine(block, report, std::string_view(ruler).substr(0, kPeriodWidth),
                    std::string_view(ruler).substr(0, kBytesWidth),
                    std::string_view(ruler).substr(0, kBytesWidth), ruler);
    for (const UsageTotal& total : totals) {
        // An ungrouped report has no period text, and AppendUsageLine drops that column anyway.
        const std::string period = report.grouping ? PeriodText(total.start, *report.grouping) : "";
        // The block shows the program's caption made display-safe, while the records carry
        // total.program unchanged.
        AppendUsageLine(block, report, period, UsageBytesText(total.amount.bytesSent),
                        UsageBytesText(total.amount.bytesReceived),
                        DisplaySafeText(UsageProgramCaption(total.program)));
    }
    block.append(kLogLineEnd);
    return block;
}

std::span<const std::string_view> UsageRecordFieldNames() {
    return kUsageFieldNames;
}

void AppendUsageCsvRecord(std::string& out, const UsageTotal& total, const UsageReport& report) {
    bool first = true;
    ForEachUsageField(total, report, [&](std::string_view, FieldValue value) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        // Names are unused here; each field is written by its position.
        AppendCsvField(out, value.text);
    });
    out.append(kLogLineEnd);
}

void AppendUsageJsonRecord(std::string& out, const UsageTotal& total, const UsageReport& report) {
    char separator = '{';
    ForEachUsageField(total, report, [&](std::string_view name, FieldValue value) {
        AppendJsonField(out, separator, name, value);
    });
    out.append("}\n");
}

}  // namespace konnexa
