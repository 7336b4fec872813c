/*
 * Writes CSV lines ended like the log's other lines: a header from field names, and one record per
 * log record, each field quoted only when needed.
 */
#include "log/csv_log.h"

#include "log/log_lines.h"

namespace konnexa {

void AppendCsvField(std::string& out, std::string_view text) {
    // A field is quoted only when it holds a comma, quote, CR or LF; inside the quotes each quote
    // is doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (const char c : text) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

std::string CsvHeader(bool events) {
    return CsvHeaderOf(RecordFieldNames(events));
}

std::string CsvHeaderOf(std::span<const std::string_view> names) {
    std::string header;
    bool first = true;
    for (const std::string_view name : names) {
        if (!first) {
            header.push_back(',');
        }
        first = false;
        header.append(name);
    }
    header.append(kLogLineEnd);
    return header;
}

void AppendCsvRecord(std::string& out, const LogRecord& record) {
    bool first = true;
    // Only the values are written, in the order ForEachRecordField hands them on.
    ForEachRecordField(record, [&](std::string_view, FieldValue value) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        AppendCsvField(out, value.text);
    });
    out.append(kLogLineEnd);
}

}  // namespace konnexa
