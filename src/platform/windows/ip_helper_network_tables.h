#pragma once

#include "platform/connection_closer.h"
#include "platform/network_tables.h"
#include "platform/windows/ip_helper_ipv6_statistics.h"

namespace konnexa {

// The adapter, ARP, address and route tables of the IP Helper library. Each read asks for the
// size with no buffer, takes an empty size as an empty table, and fills a buffer of that size
// once; a table that grew in between fails with the system's code.
class IpHelperNetworkTables : public NetworkTableSource {
public:
    std::uint32_t GetIfTable(std::vector<MibIfRow>& table) override;
    std::uint32_t GetIpNetTable(std::vector<MibIpNetRow>& table) override;
    std::uint32_t GetIpAddrTable(std::vector<MibIpAddrRow>& table) override;
    std::uint32_t GetIpForwardTable(std::vector<MibIpForwardRow>& table) override;
};

// The IPv4 counters of the IP Helper library, and its IPv6 ones where the system has them.
class IpHelperNetworkStatistics : public NetworkStatisticsSource {
public:
    std::uint32_t GetIpStatistics(MibIpStats& stats) override;
    std::uint32_t GetIcmpStatistics(MibIcmp& stats) override;
    std::uint32_t GetTcpStatistics(MibTcpStats& stats) override;
    std::uint32_t GetUdpStatistics(MibUdpStats& stats) override;

    bool GetIpv6Statistics(MibIpStats& stats) override { return ipv6_.ReadIp(stats); }
    bool GetIcmpv6Statistics(MibIcmp& stats) override { return ipv6_.ReadIcmp(stats); }
    bool GetUdpv6Statistics(MibUdpStats& stats) override { return ipv6_.ReadUdp(stats); }

private:
    IpHelperIpv6Statistics ipv6_;
};

// Closes a connection with SetTcpEntry.
class IpHelperConnectionCloser : public ConnectionCloser {
public:
    std::uint32_t SetTcpEntry(const MibTcpRow& row) override;
    // Windows has no call that closes an IPv6 connection: ERROR_NOT_SUPPORTED, always.
    std::uint32_t SetTcp6Entry(const MibTcp6Row& row) override;
    bool CanCloseIpv6() const override { return false; }
};

}  // namespace konnexa
