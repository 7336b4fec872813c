// The IP Helper network tables and counters of the running system (under Wine in CI).

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "monitor/report_list.h"
#include "platform/endpoint_rows.h"
#include "platform/windows/ip_helper_ipv6_tables.h"
#include "platform/windows/ip_helper_network_tables.h"
#include "tables/table_fillers.h"
#include "winsock_loopback.h"

namespace konnexa {
namespace {

TEST(IpHelperNetworkTables, AdaptersAndAddressesAreConsistent) {
    IpHelperNetworkTables tables;
    std::vector<MibIfRow> adapters;
    ASSERT_EQ(tables.GetIfTable(adapters), 0u);
    ASSERT_FALSE(adapters.empty());
    std::set<std::uint32_t> indexes;
    for (const auto& adapter : adapters) {
        EXPECT_TRUE(indexes.insert(adapter.dwIndex).second) << "index twice: " << adapter.dwIndex;
        EXPECT_LE(adapter.dwPhysAddrLen, 8u);
        EXPECT_LE(adapter.dwDescrLen, 256u);
    }

    std::vector<MibIpAddrRow> addresses;
    ASSERT_EQ(tables.GetIpAddrTable(addresses), 0u);
    ASSERT_FALSE(addresses.empty());
    for (const auto& address : addresses) {
        // Every address belongs to an adapter, and a mask is contiguous ones from the top.
        EXPECT_EQ(indexes.count(address.dwIndex), 1u) << FormatIPv4(address.dwAddr);
        const std::uint32_t hostBits = ~AddressOrderValue(address.dwMask);
        EXPECT_EQ(hostBits & (hostBits + 1), 0u) << FormatIPv4(address.dwMask);
    }
    EXPECT_TRUE(std::any_of(addresses.begin(), addresses.end(), [](const MibIpAddrRow& row) {
        return row.dwAddr == kLoopbackAddress;
    }));
}

// A GetIfEntry2 of the test's own: every adapter has the speeds set here, or the call fails.
struct IfEntryStandIn {
    static inline ULONG64 receive = 0;
    static inline ULONG64 transmit = 0;
    static inline DWORD result = NO_ERROR;
    static inline std::set<NET_IFINDEX> asked;

    static DWORD WINAPI GetIfEntry2(void* memory) {
        auto* row = static_cast<MIB_IF_ROW2*>(memory);
        asked.insert(row->InterfaceIndex);
        if (result != NO_ERROR) {
            return result;
        }
        row->ReceiveLinkSpeed = receive;
        row->TransmitLinkSpeed = transmit;
        return NO_ERROR;
    }

    static Ipv6TableFunctions Functions() {
        Ipv6TableFunctions functions;
        functions.GetIfEntry2 = &GetIfEntry2;
        return functions;
    }
};

// The full link speed comes from the newer entry: the larger of the two directions, the old
// table's 32-bit speed where the entry has none.
TEST(IpHelperNetworkTables, AdaptersHaveTheirFullLinkSpeed) {
    constexpr ULONG64 kUnknown = ~ULONG64{0};
    const struct {
        ULONG64 receive;
        ULONG64 transmit;
        DWORD result;
        std::optional<std::uint64_t> speed;  // nothing: the old table's speed
    } cases[] = {
        {10000000000u, 10000000000u, NO_ERROR, 10000000000u},
        {1000000000u, 25000000000u, NO_ERROR, 25000000000u},
        {400000000000u, 100000000u, NO_ERROR, 400000000000u},
        {1000000000u, 1000000000u, NO_ERROR, 1000000000u},
        {kUnknown, 40000000000u, NO_ERROR, 40000000000u},
        {kUnknown, kUnknown, NO_ERROR, std::nullopt},
        {0, 0, NO_ERROR, std::nullopt},
        {10000000000u, 10000000000u, ERROR_FILE_NOT_FOUND, std::nullopt},
    };
    IpHelperNetworkTables plain(Ipv6TableFunctions{});
    std::vector<MibIfRow> old;
    ASSERT_EQ(plain.GetIfTable(old), 0u);
    ASSERT_FALSE(old.empty());
    for (const MibIfRow& adapter : old) {
        EXPECT_EQ(adapter.linkSpeed, adapter.dwSpeed) << "without GetIfEntry2";
    }

    for (const auto& c : cases) {
        IfEntryStandIn::receive = c.receive;
        IfEntryStandIn::transmit = c.transmit;
        IfEntryStandIn::result = c.result;
        IfEntryStandIn::asked.clear();
        IpHelperNetworkTables tables(IfEntryStandIn::Functions());
        std::vector<MibIfRow> adapters;
        ASSERT_EQ(tables.GetIfTable(adapters), 0u);
        ASSERT_FALSE(adapters.empty());
        for (const MibIfRow& adapter : adapters) {
            EXPECT_EQ(IfEntryStandIn::asked.count(adapter.dwIndex), 1u) << adapter.dwIndex;
            EXPECT_EQ(adapter.linkSpeed, c.speed.value_or(adapter.dwSpeed))
                << c.receive << " " << c.transmit << " " << c.result;
        }
    }
}

// A 10 Gbit/s adapter shows its speed on the adapter page, not the 32-bit gauge's end.
TEST(IpHelperNetworkTables, TheAdapterPageShowsTenGigabits) {
    IfEntryStandIn::receive = 10000000000u;
    IfEntryStandIn::transmit = 10000000000u;
    IfEntryStandIn::result = NO_ERROR;
    IpHelperNetworkTables tables(IfEntryStandIn::Functions());
    ReportList page(std::vector<ReportColumn>(4, ReportColumn{"c", 100}));
    FillNicTable(page, tables);
    ASSERT_GT(page.Count(), 0u);
    for (std::size_t row = 0; row < page.Count(); ++row) {
        EXPECT_EQ(page.Row(row).subItems.at(1), "10.000.000.000");
    }
}

// The system's own entry, where it has one: never below the old table's speed.
TEST(IpHelperNetworkTables, TheSystemsLinkSpeedsCanBeRead) {
    IpHelperNetworkTables tables;
    std::vector<MibIfRow> adapters;
    ASSERT_EQ(tables.GetIfTable(adapters), 0u);
    for (const MibIfRow& adapter : adapters) {
        EXPECT_GE(adapter.linkSpeed, adapter.dwSpeed) << adapter.dwIndex;
    }
}

TEST(IpHelperNetworkTables, RoutesAndTheArpCacheCanBeRead) {
    IpHelperNetworkTables tables;
    std::vector<MibIpForwardRow> routes;
    ASSERT_EQ(tables.GetIpForwardTable(routes), 0u);
    for (const auto& route : routes) {
        // A destination has no bits outside its mask.
        EXPECT_EQ(route.dwForwardDest & ~route.dwForwardMask, 0u)
            << FormatIPv4(route.dwForwardDest);
    }
    std::vector<MibIpNetRow> arp;
    ASSERT_EQ(tables.GetIpNetTable(arp), 0u);
    for (const auto& entry : arp) {
        EXPECT_LE(entry.dwPhysAddrLen, 8u);
    }
}

TEST(IpHelperNetworkStatistics, CountersFollowTheTestsOwnTraffic) {
    IpHelperNetworkStatistics statistics;
    MibTcpStats before{};
    ASSERT_EQ(statistics.GetTcpStatistics(before), 0u);
    MibTcpStats after{};
    {
        const LoopbackSockets sockets;
        ASSERT_TRUE(sockets.Ready());
        ASSERT_EQ(statistics.GetTcpStatistics(after), 0u);
        // Our own connection is one of those established now.
        EXPECT_GE(after.dwCurrEstab, 1u);
    }
    EXPECT_GE(after.dwActiveOpens, before.dwActiveOpens);

    MibIpStats ip{};
    ASSERT_EQ(statistics.GetIpStatistics(ip), 0u);
    EXPECT_GE(ip.dwNumAddr, 1u);
    EXPECT_GE(ip.dwNumIf, 1u);
    MibIcmp icmp{};
    EXPECT_EQ(statistics.GetIcmpStatistics(icmp), 0u);
    MibUdpStats udp{};
    EXPECT_EQ(statistics.GetUdpStatistics(udp), 0u);
}

// The IPv6 counters where the system keeps them: UDP datagrams over ::1 are counted as sent
// and received, and the IP layer's received packets never go down.
TEST(IpHelperNetworkStatistics, Ipv6CountersFollowLoopbackTraffic) {
    IpHelperNetworkStatistics statistics;
    MibIpStats ipBefore{};
    MibUdpStats udpBefore{};
    MibIcmp icmp{};
    if (!statistics.GetIpv6Statistics(ipBefore)) {
        GTEST_SKIP() << "this system keeps no IPv6 counters";
    }
    ASSERT_TRUE(statistics.GetUdpv6Statistics(udpBefore));
    EXPECT_TRUE(statistics.GetIcmpv6Statistics(icmp));
    // Kinds that ICMPv6 does not have are never counted.
    EXPECT_EQ(icmp.icmpInStats.dwTimestamps, 0u);
    EXPECT_EQ(icmp.icmpOutStats.dwAddrMasks, 0u);

    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET receiver = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    const SOCKET sender = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_addr = in6addr_loopback;
    int length = sizeof target;
    const bool bound =
        receiver != INVALID_SOCKET && sender != INVALID_SOCKET &&
        bind(receiver, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 &&
        getsockname(receiver, reinterpret_cast<sockaddr*>(&target), &length) == 0;
    constexpr int kDatagrams = 20;
    int received = 0;
    for (int i = 0; bound && i < kDatagrams; ++i) {
        char payload[64] = {};
        if (sendto(sender, payload, sizeof payload, 0, reinterpret_cast<const sockaddr*>(&target),
                   sizeof target) == sizeof payload &&
            recv(receiver, payload, sizeof payload, 0) == sizeof payload) {
            ++received;
        }
    }
    closesocket(sender);
    closesocket(receiver);
    WSACleanup();
    if (!bound) {
        GTEST_SKIP() << "no ::1 on this system";
    }
    ASSERT_EQ(received, kDatagrams);

    MibIpStats ipAfter{};
    MibUdpStats udpAfter{};
    ASSERT_TRUE(statistics.GetIpv6Statistics(ipAfter));
    ASSERT_TRUE(statistics.GetUdpv6Statistics(udpAfter));
    // Other programs may add traffic; ours is at least there. Differences wrap like counters.
    EXPECT_GE(udpAfter.dwOutDatagrams - udpBefore.dwOutDatagrams, std::uint32_t{kDatagrams});
    EXPECT_GE(udpAfter.dwInDatagrams - udpBefore.dwInDatagrams, std::uint32_t{kDatagrams});
    EXPECT_LT(ipAfter.dwInReceives - ipBefore.dwInReceives, 0x80000000u);
}

}  // namespace
}  // namespace konnexa
