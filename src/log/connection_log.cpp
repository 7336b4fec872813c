#include "log/connection_log.h"

#include <array>
#include <cstdio>

#include "log/log_lines.h"
#include "monitor/connection_columns.h"
#include "platform/file_output.h"
#include "platform/file_text.h"
#include "platform/local_time.h"
#include "support/utf8_text.h"

namespace konnexa {
namespace {

// Widths of the first six fields; the seventh runs to the end of the line.
constexpr std::array<std::size_t, 6> kFieldWidths = {10, 20, 20, 40, 20, 20};

// The seven fields padded to their widths. The header and the ruler put a blank before the
// seventh field; the lines of the rows do not.
template <typename FieldText>
void AppendLine(std::string& block, FieldText field, bool blankBeforeLast) {
    for (std::size_t i = 0; i < kFieldWidths.size(); ++i) {
        AppendPadded(block, field(i), kFieldWidths[i]);
        if (i + 1 < kFieldWidths.size() || blankBeforeLast) {
            block.push_back(' ');
        }
    }
    block.append(field(kFieldWidths.size()));
    block.append(kLogLineEnd);
}

}  // namespace

void AppendConnectionLogLine(std::string& out, std::span<const std::string_view, 7> texts) {
    AppendLine(
        out, [&](std::size_t i) { return texts[i]; }, false);
}

std::string FormatLogDateTime(const std::tm& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", time.tm_mday, time.tm_mon + 1,
                  time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string LocalLogDateTime(std::time_t moment) {
    return FormatLogDateTime(LocalTime(moment));
}

std::string ConnectionLogBlock(const ReportList& list, std::string_view statusText,
                               std::string_view dateTimeText, const RowSelection& selected) {
    std::string block;
    // Most lines are a little over 150 characters; one allocation serves a large list.
    block.reserve(512 + list.Count() * 192);
    block.append(statusText).append(" ").append(dateTimeText).append(kLogLineEnd);
    AppendLine(
        block, [](std::size_t i) { return kConnectionColumnCaptions[i]; }, true);
    const std::string ruler(kLogRulerWidth, '-');
    AppendLine(
        block,
        [&](std::size_t i) {
            return std::string_view(ruler).substr(
                0, i < kFieldWidths.size() ? kFieldWidths[i] : kLogRulerWidth);
        },
        true);
    for (std::size_t row = 0; row < list.Count(); ++row) {
        if (selected && !selected(row)) {
            continue;
        }
        AppendLine(
            block, [&](std::size_t i) { return list.Text(row, static_cast<int>(i)); }, false);
    }
    block.append(kLogLineEnd);
    return block;
}

std::error_code WriteConnectionLog(const ReportList& list, std::string_view statusText,
                                   int currentPage, const std::string& fileName, bool append,
                                   std::string_view dateTimeText) {
    if (currentPage != 0) {
        return {};
    }
    const std::string block = ConnectionLogBlock(list, statusText, dateTimeText);
    const std::string text = FileText(block);
    return append ? AppendToFile(fileName, text) : OverwriteFile(fileName, text);
}

}  // namespace konnexa
