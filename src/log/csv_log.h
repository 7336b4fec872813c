#pragma once

#include <span>
#include <string>
#include <string_view>

#include "log/endpoint_record.h"

namespace konnexa {

// Records as comma-separated values (RFC 4180): a header row of the field names, then one row
// per record; a field with a comma, a quote or a line break is quoted, quotes doubled; an empty
// field means no value. Rows end with CR LF.
std::string CsvHeader(bool events);
void AppendCsvRecord(std::string& out, const LogRecord& record);

// The pieces of other records: a header row of the given names, and one field as a row holds
// it (quoted where it must be).
std::string CsvHeaderOf(std::span<const std::string_view> names);
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace konnexa
