#pragma once

#include <windows.h>

#include "platform/network_table_rows.h"
#include "platform/windows/unique_handle.h"

namespace konnexa {

// The IPv6 counters of the IP Helper library: the statistics calls that take an address family,
// looked up by name because older systems lack them. Each read is false when its function is
// missing or fails (as it does where IPv6 is not installed); a record is only written on
// success.
class IpHelperIpv6Statistics {
public:
    IpHelperIpv6Statistics();

    bool ReadIp(MibIpStats& stats) const;
    // The ICMPv6 counters by message type, gathered into the kinds the ICMP list shows.
    bool ReadIcmp(MibIcmp& stats) const;
    bool ReadUdp(MibUdpStats& stats) const;

private:
    using FamilyCall = ULONG(WINAPI*)(void* statistics, ULONG family);

    UniqueModule library_;
    FamilyCall getIpStatisticsEx_ = nullptr;
    FamilyCall getIcmpStatisticsEx_ = nullptr;
    FamilyCall getUdpStatisticsEx_ = nullptr;
};

}  // namespace konnexa
