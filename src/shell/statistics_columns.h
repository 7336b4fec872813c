#pragma once

#include <vector>

#include "monitor/report_list.h"

namespace konnexa {

// The columns of the statistics page's IP, UDP and ICMP lists: the counters' caption column, the
// IPv4 values and after them the IPv6 values, hidden while the window shows no IPv6.
std::vector<ReportColumn> IpStatisticsColumns();
std::vector<ReportColumn> UdpStatisticsColumns();
std::vector<ReportColumn> IcmpStatisticsColumns();

// Shows or hides the IPv6 columns of a list made with one of the column sets above. While they
// are shown, the IPv4 columns name their family too ("IPv4", "IPv4 empfangen"); hidden, the
// list looks as it does without IPv6. A list of other columns is left as it is.
void ShowIpv6Columns(ReportList& list, bool shown);

}  // namespace konnexa
