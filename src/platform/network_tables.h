#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/network_table_rows.h"

namespace konnexa {

// The machine's adapter, ARP, address and route tables. Each call replaces the contents of
// `table` with the current rows in the platform's sorted order and returns 0, or returns a
// system error code (for CheckPlatformResult) and leaves `table` empty. An empty table is a
// success with no rows.
class NetworkTableSource {
public:
    virtual ~NetworkTableSource() = default;

    virtual std::uint32_t GetIfTable(std::vector<MibIfRow>& table) = 0;
    virtual std::uint32_t GetIpNetTable(std::vector<MibIpNetRow>& table) = 0;
    virtual std::uint32_t GetIpAddrTable(std::vector<MibIpAddrRow>& table) = 0;
    virtual std::uint32_t GetIpForwardTable(std::vector<MibIpForwardRow>& table) = 0;

    // The IPv6 neighbours, addresses and routes, with the same contract. A source without IPv6
    // tables (or a system that lacks them) lists none.
    virtual std::uint32_t GetIpv6NetTable(std::vector<MibIpNetRow2>& table) {
        table.clear();
        return 0;
    }
    virtual std::uint32_t GetIpv6AddrTable(std::vector<MibUnicastIpAddressRow>& table) {
        table.clear();
        return 0;
    }
    virtual std::uint32_t GetIpv6ForwardTable(std::vector<MibIpForwardRow2>& table) {
        table.clear();
        return 0;
    }

    // The name of an interface as an address text shows it after "%"; the number itself where
    // the source knows no name.
    virtual std::string ZoneName(std::uint32_t interfaceIndex) {
        return std::to_string(interfaceIndex);
    }
};

// The IPv4 protocol counters. Each call fills the record, which the caller has zero-filled,
// and returns 0, or returns a system error code.
class NetworkStatisticsSource {
public:
    virtual ~NetworkStatisticsSource() = default;

    virtual std::uint32_t GetIpStatistics(MibIpStats& stats) = 0;
    virtual std::uint32_t GetIcmpStatistics(MibIcmp& stats) = 0;
    virtual std::uint32_t GetTcpStatistics(MibTcpStats& stats) = 0;
    virtual std::uint32_t GetUdpStatistics(MibUdpStats& stats) = 0;

    // The IPv6 counters in the same records, where the machine keeps them: true with the
    // record filled; false, the record untouched, when IPv6 is off or the platform has no such
    // counters, which is no error: the page then shows no IPv6 figures. In the ICMP record the
    // kinds that ICMPv6 does not have (source quench, timestamps, address masks) stay 0.
    virtual bool GetIpv6Statistics(MibIpStats& /*stats*/) { return false; }
    virtual bool GetIcmpv6Statistics(MibIcmp& /*stats*/) { return false; }
    virtual bool GetUdpv6Statistics(MibUdpStats& /*stats*/) { return false; }
};

}  // namespace konnexa
