/*
 * Sums the connection list per process into log output: a padded text block, and CSV and JSON
 * records. Both record formats share one field walk, ForEachProcessField, so they write the same
 * twelve fields in the same order. The block's columns follow kBlockCaptions and kBlockWidths,
 * where time-wait comes fourth; in the records time_wait comes last.
 */
#include "log/process_log.h"

#include <array>
#include <optional>

#include "log/csv_log.h"
#include "log/endpoint_record.h"
#include "log/json_log.h"
#include "log/log_lines.h"
#include "monitor/connection_columns.h"
#include "monitor/connection_traffic.h"
#include "support/format_count.h"
#include "support/utf8_text.h"
#include "texts/log.h"

namespace konnexa {
namespace {

constexpr std::array<std::string_view, 12> kFieldNames = {
    "time",       "refresh",        "pid",       "process",       "connections", "listeners", "udp",
    "bytes_sent", "bytes_received", "sent_rate", "received_rate", "time_wait",
};

// The columns of a block: six padded ones, then the process column to the end of the line.
constexpr std::array<std::string_view, 7> kBlockCaptions = {
    texts::kProcessConnectionsColumn,
    texts::kProcessListenersColumn,
    texts::kProcessUdpColumn,
    texts::kProcessTimeWaitColumn,
    kTrafficColumnCaptions[0],
    kTrafficColumnCaptions[1],
    kConnectionColumnCaptions[kProcessColumn],
};
constexpr std::array<std::size_t, 6> kBlockWidths = {12, 10, 8, 8, 30, 30};

template <typename FieldText>
void AppendBlockLine(std::string& block, FieldText field) {
    // field must return a text for each index from 0 to 6. Widths count characters, so a longer
    // text pushes the rest of the line to the right.
    for (std::size_t i = 0; i < kBlockWidths.size(); ++i) {
        AppendPadded(block, field(i), kBlockWidths[i]);
        block.push_back(' ');
    }
    block.append(field(kBlockWidths.size()));
    block.append(kLogLineEnd);
}

std::string CountText(std::size_t count) {
    return FormatCount(static_cast<std::int64_t>(count));
}

FieldValue TextField(std::string_view text) {
    return {FieldValue::Kind::Text, text};
}

// Calls visit(name, value) for each field of a group's record, in the order of kFieldNames.
template <typename Visit>
void ForEachProcessField(const ProcessGroup& group, std::string_view time, std::uint64_t refresh,
                         Visit&& visit) {
    const auto number = [&](std::string_view name, std::optional<std::uint64_t> value) {
        if (value) {
            // The DigitsField temporary lives to the end of this call, so the value is valid only
            // while visit runs.
            visit(name, DigitsField(*value).Field());
        } else {
            visit(name, FieldValue{});
        }
    };
    const auto traffic = [&](std::optional<std::uint64_t> value) {
        // When trafficKnown is false, all four traffic fields become null, whatever the group
        // holds.
        return group.trafficKnown ? value : std::nullopt;
    };
    visit(kFieldNames[0], TextField(time));
    // refresh converts to an optional that is always set, so this field is never null.
    number(kFieldNames[1], refresh);
    number(kFieldNames[2], ProcessIdOf(group.processText));
    const auto path = ProcessPathOf(group.processText);
    visit(kFieldNames[3], path ? TextField(*path) : FieldValue{});
    number(kFieldNames[4], group.connections);
    number(kFieldNames[5], group.listeners);
    number(kFieldNames[6], group.udpEndpoints);
    number(kFieldNames[7], traffic(group.bytesSent));
    number(kFieldNames[8], traffic(group.bytesReceived));
    number(kFieldNames[9], traffic(group.sentRate));
    number(kFieldNames[10], traffic(group.receivedRate));
    number(kFieldNames[11], group.timeWait);
}

}  // namespace

std::string ProcessLogBlock(std::span<const ProcessGroup> groups, std::string_view statusText,
                            std::string_view dateTimeText) {
    std::string block;
    block.append(statusText).append(" ").append(dateTimeText).append(kLogLineEnd);
    AppendBlockLine(block, [](std::size_t i) { return kBlockCaptions[i]; });
    const std::string ruler(kLogRulerWidth, '-');
    AppendBlockLine(block, [&](std::size_t i) {
        // Each padded column's dashes are cut to its width; the process column gets all 70.
        return std::string_view(ruler).substr(
            0, i < kBlockWidths.size() ? kBlockWidths[i] : kLogRulerWidth);
    });
    for (const ProcessGroup& group : groups) {
        // The order must follow the captions, with the time-wait count fourth; the traffic cells
        // stay empty when the source has no traffic.
        const std::array<std::string, 6> texts = {
            CountText(group.connections),
            CountText(group.listeners),
            CountText(group.udpEndpoints),
            CountText(group.timeWait),
            group.trafficKnown ? TrafficFigureText(group.bytesSent, group.sentRate) : "",
            group.trafficKnown ? TrafficFigureText(group.bytesReceived, group.receivedRate) : "",
        };
        AppendBlockLine(block, [&](std::size_t i) {
            return i < texts.size() ? std::string_view(texts[i]) : group.processText;
        });
    }
    block.append(kLogLineEnd);
    return block;
}

std::span<const std::string_view> ProcessRecordFieldNames() {
    return kFieldNames;
}

void AppendProcessCsvRecord(std::string& out, const ProcessGroup& group, std::string_view time,
                            std::uint64_t refresh) {
    bool first = true;
    ForEachProcessField(group, time, refresh, [&](std::string_view, FieldValue value) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        // Null and number fields alike go through AppendCsvField; a null's empty text gives an
        // empty field.
        AppendCsvField(out, value.text);
    });
    out.append(kLogLineEnd);
}

void AppendProcessJsonRecord(std::string& out, const ProcessGroup& group, std::string_view time,
                             std::uint64_t refresh) {
    char separator = '{';
    ForEachProcessField(group, time, refresh, [&](std::string_view name, FieldValue value) {
        AppendJsonField(out, separator, name, value);
    });
    out.append("}\n");
}

}  // namespace konnexa
