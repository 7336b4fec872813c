#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "usage/usage_periods.h"
#include "usage/usage_totals.h"

namespace konnexa {

// The kept usage per program, in the three formats of the log.

// What a report covers: the span [since, until), each end open where it is not given, and the
// periods its totals are summed by (none: one total per program for the whole span).
struct UsageReport {
    std::optional<UsageMoment> since;
    std::optional<UsageMoment> until;
    std::optional<UsageGrouping> grouping;
};

// A block like the other logs': the title line ("Verbrauch" and the span), the column header,
// the ruler, one line per total, an empty line; lines end with CR LF. The period column (when
// the report has periods) shows local dates, the byte columns grouped numbers right-aligned,
// and the program runs to the end of the line.
std::string UsageLogBlock(std::span<const UsageTotal> totals, const UsageReport& report);

// The field names of a usage record, in the order both field-based formats write them.
std::span<const std::string_view> UsageRecordFieldNames();

// One total as a CSV row or a JSON Lines object (the rules of csv_log.h and json_log.h): the
// start and end of its period (ISO 8601; null for an open end of the span), the program key
// (a path, or "<system>" and "<unassigned>" for what has no program) and the bytes.
void AppendUsageCsvRecord(std::string& out, const UsageTotal& total, const UsageReport& report);
void AppendUsageJsonRecord(std::string& out, const UsageTotal& total, const UsageReport& report);

}  // namespace konnexa
