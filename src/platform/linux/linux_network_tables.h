#pragma once

#include <string>

#include "platform/network_tables.h"

namespace konnexa {

// The adapter, ARP, address and route tables of the running kernel:
// - adapters from /proc/net/dev with /sys/class/net/<name>/ (index, type, MTU, speed, address,
//   state); the description is the adapter's name; the counters are the low 32 bits of the
//   kernel's 64-bit counters, as a wrapping MIB counter shows them; the 32-bit speed
//   saturates at 2^32 - 1 bits per second, the full one does not; both are 0 where the kernel
//   knows none (loopback, virtual adapters), and the full one also where the value is past
//   what the kernel reports; the loopback adapter has no physical address;
// - the ARP cache from /proc/net/arp: permanent entries are static, complete ones dynamic,
//   incomplete ones (no answer yet) invalid and without physical address, any other other;
// - the IPv4 addresses from a netlink address dump;
// - the routes of the main routing table from /proc/net/route: a route with a gateway is
//   indirect, one without direct; the metric is the kernel's route priority.
// - the IPv6 neighbours, addresses and routes (main table) from netlink dumps, see
//   netlink_ipv6_tables.h.
// Files are read under a root directory, so that tests can give captured ones; the addresses
// and IPv6 tables always come from the kernel.
class LinuxNetworkTables : public NetworkTableSource {
public:
    explicit LinuxNetworkTables(std::string rootDir = "/") : rootDir_(std::move(rootDir)) {}

    std::uint32_t GetIfTable(std::vector<MibIfRow>& table) override;
    std::uint32_t GetIpNetTable(std::vector<MibIpNetRow>& table) override;
    std::uint32_t GetIpAddrTable(std::vector<MibIpAddrRow>& table) override;
    std::uint32_t GetIpForwardTable(std::vector<MibIpForwardRow>& table) override;
    std::uint32_t GetIpv6NetTable(std::vector<MibIpNetRow2>& table) override;
    std::uint32_t GetIpv6AddrTable(std::vector<MibUnicastIpAddressRow>& table) override;
    std::uint32_t GetIpv6ForwardTable(std::vector<MibIpForwardRow2>& table) override;
    std::string ZoneName(std::uint32_t interfaceIndex) override;

private:
    std::string rootDir_;
};

}  // namespace konnexa
