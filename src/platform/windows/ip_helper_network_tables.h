#pragma once

#include "platform/connection_closer.h"
#include "platform/network_tables.h"
#include "platform/windows/ip_helper_ipv6_statistics.h"
#include "platform/windows/ip_helper_ipv6_tables.h"

namespace konnexa {

// The adapter, ARP, address and route tables of the IP Helper library. Each read asks for the
// size with no buffer, takes an empty size as an empty table, and fills a buffer of that size
// once; a table that grew in between fails with the system's code. An adapter's full speed
// comes from GetIfEntry2 where the system has it, else from the old table's 32-bit speed.
// The IPv6 tables come from the newer functions bound by name; where they are missing the
// pages show the IPv4 rows alone. Zones are shown as interface numbers, as the system writes
// them.
class IpHelperNetworkTables : public NetworkTableSource {
public:
    IpHelperNetworkTables() : ipv6_(binding_.Functions()) {}
    // With other IPv6 functions than the library's (for tests).
    explicit IpHelperNetworkTables(const Ipv6TableFunctions& ipv6) : ipv6_(ipv6) {}

    std::uint32_t GetIfTable(std::vector<MibIfRow>& table) override;
    std::uint32_t GetIpNetTable(std::vector<MibIpNetRow>& table) override;
    std::uint32_t GetIpAddrTable(std::vector<MibIpAddrRow>& table) override;
    std::uint32_t GetIpForwardTable(std::vector<MibIpForwardRow>& table) override;
    std::uint32_t GetIpv6NetTable(std::vector<MibIpNetRow2>& table) override {
        return ReadIpv6NetTable(ipv6_, table);
    }
    std::uint32_t GetIpv6AddrTable(std::vector<MibUnicastIpAddressRow>& table) override {
        return ReadIpv6AddrTable(ipv6_, table);
    }
    std::uint32_t GetIpv6ForwardTable(std::vector<MibIpForwardRow2>& table) override {
        return ReadIpv6ForwardTable(ipv6_, table);
    }

private:
    Ipv6TableBinding binding_;
    Ipv6TableFunctions ipv6_;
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
