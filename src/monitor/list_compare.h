#pragma once

#include "monitor/report_list.h"
#include "support/collator.h"

namespace konnexa {

// The order of two rows of the connection list: -1 when a comes first, 0 when they are equal,
// 1 when b comes first. data is the sorted column minus 1: -1 compares the captions as they
// are, n compares ColumnSortKey of sub-item n; sortDescending reverses the result. In the
// address columns IPv4 rows come before IPv6 rows, and numeric IPv6 addresses compare by
// their numbers.
int ListViewCompare(const ReportRow& a, const ReportRow& b, int data, bool sortDescending,
                    const Collator& collator);

// Puts the rows of list in the order of ListViewCompare. Each row's key is made once per sort,
// not in every comparison, and rows that compare equal keep their order.
void SortReportList(ReportList& list, int data, bool sortDescending, const Collator& collator);

}  // namespace konnexa
