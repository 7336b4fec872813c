#pragma once

#include <string>

#include "log/endpoint_record.h"

namespace konnexa {

// Records as comma-separated values (RFC 4180): a header row of the field names, then one row
// per record; a field with a comma, a quote or a line break is quoted, quotes doubled; an empty
// field means no value. Rows end with CR LF.
std::string CsvHeader(bool events);
void AppendCsvRecord(std::string& out, const LogRecord& record);

}  // namespace konnexa
