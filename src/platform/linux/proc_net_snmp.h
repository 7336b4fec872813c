#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/network_tables.h"

namespace konnexa {

// The counters of /proc/net/snmp by group ("Ip", "Icmp", "Tcp", "Udp" ...) and name. The file
// pairs a line of names with a line of values per group; a pair whose lengths differ, or a
// value that is no number, is skipped. Negative values (Tcp MaxConn -1) are kept as their
// two's complement.
using SnmpCounters = std::map<std::string, std::map<std::string, std::uint64_t>, std::less<>>;

SnmpCounters ParseProcNetSnmp(std::string_view text);

// The MIB-II records of the counters; a counter the kernel does not keep is 0. Values are
// their low 32 bits, as a wrapping MIB counter shows them.
MibIpStats IpStatsOf(const SnmpCounters& counters);
MibIcmp IcmpOf(const SnmpCounters& counters);
MibTcpStats TcpStatsOf(const SnmpCounters& counters);
MibUdpStats UdpStatsOf(const SnmpCounters& counters);

// The counters of /proc/net/snmp6 by name ("Ip6InReceives", "Icmp6OutEchos" ...): one name and
// one value per line. A line that is not exactly a name and an unsigned number is skipped.
using Snmp6Counters = std::map<std::string, std::uint64_t, std::less<>>;

Snmp6Counters ParseProcNetSnmp6(std::string_view text);

// The IPv6 counters in the MIB-II records, as the IPv4 ones above; the forwarded datagrams are
// the kernel's Ip6OutForwDatagrams. ICMP kinds without an ICMPv6 counterpart stay 0.
MibIpStats Ip6StatsOf(const Snmp6Counters& counters);
MibIcmp Icmp6Of(const Snmp6Counters& counters);
MibUdpStats Udp6StatsOf(const Snmp6Counters& counters);

// The IPv4 counters of the running kernel from <rootDir>/proc/net/snmp, and the IPv6 ones from
// <rootDir>/proc/net/snmp6, which is missing where IPv6 is off: then there are none. Not kept by
// Linux and so always 0: the IP routing discards and the numbers of interfaces, addresses and
// routes of the IP record, the TCP connection count and the UDP address count.
class LinuxNetworkStatistics : public NetworkStatisticsSource {
public:
    explicit LinuxNetworkStatistics(std::string rootDir = "/") : rootDir_(std::move(rootDir)) {}

    std::uint32_t GetIpStatistics(MibIpStats& stats) override;
    std::uint32_t GetIcmpStatistics(MibIcmp& stats) override;
    std::uint32_t GetTcpStatistics(MibTcpStats& stats) override;
    std::uint32_t GetUdpStatistics(MibUdpStats& stats) override;
    bool GetIpv6Statistics(MibIpStats& stats) override;
    bool GetIcmpv6Statistics(MibIcmp& stats) override;
    bool GetUdpv6Statistics(MibUdpStats& stats) override;

private:
    // The IPv6 counters, or nothing when the file cannot be read.
    std::optional<Snmp6Counters> Read6() const;

    // 0 and the counters, or the errno of the failed read.
    std::uint32_t Read(SnmpCounters& counters) const;

    // Fills the record from the counters when they could be read.
    template <typename Record>
    std::uint32_t ReadRecord(Record& stats, Record (*recordOf)(const SnmpCounters&)) const {
        SnmpCounters counters;
        const std::uint32_t result = Read(counters);
        if (result == 0) {
            stats = recordOf(counters);
        }
        return result;
    }

    std::string rootDir_;
};

}  // namespace konnexa
