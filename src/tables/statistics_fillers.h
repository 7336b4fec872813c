#pragma once

#include <array>
#include <string_view>

#include "monitor/report_list.h"
#include "platform/network_tables.h"
#include "texts/statistics_page.h"

namespace konnexa {

// Row captions of the five counter lists of the statistics page, in row order.
using texts::IcmpStatLabels;
using texts::InterfaceStatLabels;
using texts::IpStatLabels;
using texts::TcpStatLabels;
using texts::UdpStatLabels;
// Which rows of the ICMP list have an ICMPv6 counterpart; the others (source quench,
// timestamps, address masks) have no IPv6 values.
extern const std::array<bool, 13> IcmpStatHasIpv6;

// The fillers of the statistics page. A list's first fill appends one row per label with its
// numbers; every later fill rewrites only the number texts in place. A failed read raises
// PlatformError and leaves the list as it was.

// Sums over every adapter (received, sent): bytes, unicast, non-unicast, discarded, faulty
// packets and packets of unknown protocols (received only). The sums are 64-bit. An empty
// adapter table leaves the list as it is.
void FillInterfaceStatistics(ReportList& list, NetworkTableSource& source);
//
// The IP, ICMP and UDP lists may have IPv6 columns after their IPv4 ones (IP and UDP: one,
// ICMP: received and sent). With withIpv6 they show the machine's IPv6 counters, or stay empty
// where it keeps none (IPv6 off), which is no error; without it nothing is read and they are
// empty. A list without these columns shows the IPv4 counters alone.
void FillIpStatistics(ReportList& list, NetworkStatisticsSource& source, bool withIpv6 = false);
// Received and sent messages of each ICMP kind.
void FillIcmpStatistics(ReportList& list, NetworkStatisticsSource& source, bool withIpv6 = false);
void FillTcpStatistics(ReportList& list, NetworkStatisticsSource& source);
void FillUdpStatistics(ReportList& list, NetworkStatisticsSource& source, bool withIpv6 = false);

}  // namespace konnexa
