#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "monitor/process_groups.h"

namespace konnexa {

// The connection list summed up per process, in the three formats of the log: one line or
// record per process and refresh with its counts of connections, listeners and UDP endpoints
// and, where the source has them, the bytes and rates of its TCP connections. Endpoints waiting
// out a closed connection are counted apart, on the record without a process.

// A block like the connection log's: the title line (status text, a blank, the date and time),
// the column header, the ruler, one line per group, an empty line; lines end with CR LF and
// columns are padded by characters, never cut. The process text comes last and runs to the end.
std::string ProcessLogBlock(std::span<const ProcessGroup> groups, std::string_view statusText,
                            std::string_view dateTimeText);

// The field names of a process record, in the order both field-based formats write them.
std::span<const std::string_view> ProcessRecordFieldNames();

// One group as a CSV row or a JSON Lines object (the rules of csv_log.h and json_log.h): the
// time (ISO 8601), the refresh, the process id and path (null where the row has none), the
// counts, the byte sums and the summed rates (null where unknown), and the count of waiting
// endpoints.
void AppendProcessCsvRecord(std::string& out, const ProcessGroup& group, std::string_view time,
                            std::uint64_t refresh);
void AppendProcessJsonRecord(std::string& out, const ProcessGroup& group, std::string_view time,
                             std::uint64_t refresh);

}  // namespace konnexa
