// The IPv6 tables of the IP Helper library: the system's own where it has them (under Wine in
// CI), and stand-in functions for what a system may answer.

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/ipv6_literal.h"
#include "monitor/report_list.h"
#include "platform/ipv6_address.h"
#include "platform/windows/ip_helper_network_tables.h"
#include "tables/table_fillers.h"

namespace konnexa {
namespace {

using testing::V6;

// Only the family and the address bytes are set. The port, flow info and scope id stay zero.
SOCKADDR_INET Inet6(std::string_view text) {
    SOCKADDR_INET address{};
    address.si_family = AF_INET6;
    const Ipv6Bytes bytes = V6(text);
    std::memcpy(&address.Ipv6.sin6_addr, bytes.data(), bytes.size());
    return address;
}

// s_addr is in network order, so on a little-endian host this value reads as 10.0.0.last.
SOCKADDR_INET Inet4(std::uint8_t last) {
    SOCKADDR_INET address{};
    address.si_family = AF_INET;
    address.Ipv4.sin_addr.s_addr = 0x0000000Au | (std::uint32_t{last} << 24);
    return address;
}

// Stand-ins for the library's functions: each hands out a table built from the rows set here,
// in the library's layout, and counts what it handed out and what was freed.
struct StandIn {
    // The static state outlives single tests, which is why the fixture resets it before and after
    // each test.
    static inline std::vector<MIB_IPNET_ROW2> neighbours;
    static inline std::vector<MIB_UNICASTIPADDRESS_ROW> addresses;
    static inline std::vector<MIB_IPFORWARD_ROW2> routes;
    static inline DWORD result = NO_ERROR;
    static inline int handedOut = 0;
    static inline int freed = 0;
    // Records the family argument of every call, in call order.
    static inline std::vector<USHORT> families;
    // Owns the memory of every handed-out table until Reset. Moving an inner vector keeps its
    // buffer, so pointers handed out stay valid when this vector grows.
    static inline std::vector<std::vector<std::uint64_t>> tables;

    static void Reset() {
        neighbours.clear();
        addresses.clear();
        routes.clear();
        result = NO_ERROR;
        handedOut = freed = 0;
        families.clear();
        tables.clear();
    }

    template <typename Table, typename Row>
    static DWORD HandOut(USHORT family, void** table, const std::vector<Row>& rows) {
        families.push_back(family);
        // The offset of the row array named Table inside the table type, where the rows begin
        // after NumEntries.
        const std::size_t rowsAt = offsetof(Table, Table);
        std::vector<std::uint64_t>& memory =
            tables.emplace_back((rowsAt + sizeof(Row) * (rows.size() + 1) + 7) / 8);
        auto* filled = reinterpret_cast<Table*>(memory.data());
        filled->NumEntries = static_cast<ULONG>(rows.size());
        std::memcpy(reinterpret_cast<std::byte*>(memory.data()) + rowsAt, rows.data(),
                    sizeof(Row) * rows.size());
        // The system hands out a table also with a failure; it is freed all the same.
        *table = memory.data();
        ++handedOut;
        return result;
    }

    static DWORD WINAPI GetNeighbours(USHORT family, void** table) {
        return HandOut<MIB_IPNET_TABLE2>(family, table, neighbours);
    }
    static DWORD WINAPI GetAddresses(USHORT family, void** table) {
        return HandOut<MIB_UNICASTIPADDRESS_TABLE>(family, table, addresses);
    }
    static DWORD WINAPI GetRoutes(USHORT family, void** table) {
        return HandOut<MIB_IPFORWARD_TABLE2>(family, table, routes);
    }
    static void WINAPI Free(void* memory) {
        freed += std::count_if(tables.begin(), tables.end(),
                               [memory](const auto& table) { return table.data() == memory; });
    }

    static Ipv6TableFunctions All() { return {&GetNeighbours, &GetAddresses, &GetRoutes, &Free}; }
};

class WindowsIpv6TablesTest : public ::testing::Test {
protected:
    void SetUp() override { StandIn::Reset(); }
    void TearDown() override { StandIn::Reset(); }
};

// Each row gets the same six-byte hardware address, so only the address, interface and state vary.
MIB_IPNET_ROW2 Neighbour(SOCKADDR_INET address, NET_IFINDEX index, NL_NEIGHBOR_STATE state) {
    MIB_IPNET_ROW2 row{};
    row.Address = address;
    row.InterfaceIndex = index;
    row.State = state;
    row.PhysicalAddressLength = 6;
    const std::uint8_t mac[] = {0x00, 0x15, 0x5D, 0x01, 0x02, 0x03};
    std::memcpy(row.PhysicalAddress, mac, sizeof mac);
    return row;
}

MIB_IPFORWARD_ROW2 Route(std::string_view prefix, UINT8 length, SOCKADDR_INET nextHop,
                         NET_IFINDEX index, ULONG metric) {
    MIB_IPFORWARD_ROW2 row{};
    row.DestinationPrefix.Prefix = Inet6(prefix);
    row.DestinationPrefix.PrefixLength = length;
    row.NextHop = nextHop;
    row.InterfaceIndex = index;
    row.Metric = metric;
    return row;
}

TEST_F(WindowsIpv6TablesTest, RowsOfTheSystemsTablesInTheirOrder) {
    // The rows are deliberately out of order and include one IPv4 row. The result keeps three IPv6
    // rows sorted by address: 2001:db8::1, fe80::1, then fe80::2.
    StandIn::neighbours = {Neighbour(Inet6("fe80::2"), 11, NlnsReachable),
                           Neighbour(Inet4(1), 11, NlnsReachable),  // another family
                           Neighbour(Inet6("fe80::1"), 11, NlnsPermanent),
                           Neighbour(Inet6("2001:db8::1"), 3, NlnsStale)};
    StandIn::neighbours[0].PhysicalAddressLength = 40;  // more than the field holds
    MIB_UNICASTIPADDRESS_ROW address{};
    address.Address = Inet6("2001:db8::10");
    address.InterfaceIndex = 11;
    address.OnLinkPrefixLength = 64;
    MIB_UNICASTIPADDRESS_ROW loopback{};
    loopback.Address = Inet6("::1");
    loopback.InterfaceIndex = 1;
    loopback.OnLinkPrefixLength = 128;
    StandIn::addresses = {address, loopback};
    // The zeroed next hop has family 0 and appears below as "::".
    SOCKADDR_INET none{};  // a route on the link names no next hop
    StandIn::routes = {Route("2001:db8::", 64, none, 11, 256),
                       Route("::", 0, Inet6("fe80::1"), 11, 10)};

    IpHelperNetworkTables tables(StandIn::All());
    std::vector<MibIpNetRow2> neighbours;
    ASSERT_EQ(tables.GetIpv6NetTable(neighbours), 0u);
    ASSERT_EQ(neighbours.size(), 3u);
    EXPECT_EQ(neighbours[0].Address, V6("2001:db8::1"));
    EXPECT_EQ(neighbours[0].State, kNeighborStale);
    EXPECT_EQ(neighbours[1].Address, V6("fe80::1"));
    EXPECT_EQ(neighbours[1].State, kNeighborPermanent);
    // The row is fe80::2, whose length of 40 was cut to the system field's 32, while the copied
    // hardware address keeps 8 bytes: the six given and two zeros.
    EXPECT_EQ(neighbours[2].PhysicalAddressLength, 32u);
    EXPECT_EQ(neighbours[2].PhysicalAddress,
              (std::array<std::uint8_t, 8>{0x00, 0x15, 0x5D, 0x01, 0x02, 0x03, 0, 0}));

    std::vector<MibUnicastIpAddressRow> addresses;
    ASSERT_EQ(tables.GetIpv6AddrTable(addresses), 0u);
    // The addresses come out sorted: ::1 before 2001:db8::10, though the input listed them the
    // other way.
    EXPECT_EQ(addresses, (std::vector<MibUnicastIpAddressRow>{{V6("::1"), 1, 128},
                                                              {V6("2001:db8::10"), 11, 64}}));

    std::vector<MibIpForwardRow2> routes;
    ASSERT_EQ(tables.GetIpv6ForwardTable(routes), 0u);
    ASSERT_EQ(routes.size(), 2u);
    // The routes are sorted by prefix, so the default route ::/0 comes before 2001:db8::/64.
    EXPECT_EQ(routes[0].DestinationPrefix, V6("::"));
    EXPECT_EQ(routes[0].NextHop, V6("fe80::1"));
    EXPECT_EQ(routes[0].Metric, 10u);
    EXPECT_EQ(routes[1].NextHop, V6("::"));
    EXPECT_EQ(routes[1].PrefixLength, 64u);

    // Each of the three reads asked for AF_INET6 only.
    EXPECT_EQ(StandIn::families, (std::vector<USHORT>{AF_INET6, AF_INET6, AF_INET6}));
    // Every table handed out was freed exactly once.
    EXPECT_EQ(StandIn::freed, StandIn::handedOut);

    // The pages name zones by interface number, as the system writes them.
    ReportList page(std::vector<ReportColumn>(5, ReportColumn{"c", 100}));
    FillRouteTable(page, tables, true);
    ASSERT_GE(page.Count(), 2u);  // after the system's own IPv4 routes
    // The two IPv6 routes are the page's last rows, and the default route, sorted first, is the
    // second last.
    const std::size_t defaultRoute = page.Count() - 2;
    EXPECT_EQ(page.Text(defaultRoute, 0), "::");
    // The next hop carries its interface number 11 as a zone. Column 3 shows 2001:db8::10, the
    // address set up on interface 11.
    EXPECT_EQ(page.Text(defaultRoute, 2), "fe80::1%11");
    EXPECT_EQ(page.Text(defaultRoute, 3), "2001:db8::10");
}

TEST_F(WindowsIpv6TablesTest, FailuresAndMissingFunctions) {
    StandIn::neighbours = {Neighbour(Inet6("fe80::1"), 11, NlnsPermanent)};
    IpHelperNetworkTables tables(StandIn::All());
    std::vector<MibIpNetRow2> neighbours;

    // A system without such a table: no rows, no error.
    for (const DWORD empty :
         {DWORD{ERROR_NOT_FOUND}, DWORD{ERROR_NOT_SUPPORTED}, DWORD{ERROR_INVALID_FUNCTION}}) {
        // Each of these three codes is read as a system with no such table: success with an
        // emptied vector.
        StandIn::result = empty;
        EXPECT_EQ(tables.GetIpv6NetTable(neighbours), 0u);
        EXPECT_TRUE(neighbours.empty());
    }
    // Another failure is the caller's error, and the table handed out is freed all the same.
    StandIn::result = ERROR_ACCESS_DENIED;
    // Any other code is passed back unchanged, and the vector is still left empty.
    EXPECT_EQ(tables.GetIpv6NetTable(neighbours), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_TRUE(neighbours.empty());
    EXPECT_EQ(StandIn::freed, StandIn::handedOut);

    // Missing functions (and a missing FreeMibTable makes the others useless): the IPv4 rows
    // alone, without an error.
    StandIn::result = NO_ERROR;
    Ipv6TableFunctions noFree = StandIn::All();
    noFree.FreeMibTable = nullptr;
    const int handedOut = StandIn::handedOut;
    // This covers two incomplete sets: one with no functions at all, and one with all but
    // FreeMibTable.
    for (const Ipv6TableFunctions& functions : {Ipv6TableFunctions{}, noFree}) {
        IpHelperNetworkTables without(functions);
        std::vector<MibUnicastIpAddressRow> addresses;
        std::vector<MibIpForwardRow2> routes;
        EXPECT_EQ(without.GetIpv6NetTable(neighbours), 0u);
        EXPECT_EQ(without.GetIpv6AddrTable(addresses), 0u);
        EXPECT_EQ(without.GetIpv6ForwardTable(routes), 0u);
        EXPECT_TRUE(neighbours.empty() && addresses.empty() && routes.empty());
        ReportList page(std::vector<ReportColumn>(4, ReportColumn{"c", 100}));
        // The ARP page must still fill from the IPv4 rows without throwing.
        EXPECT_NO_THROW(FillArpTable(page, without, true));
    }
    // With a function missing, none of the others is called, so no table is handed out that could
    // not be freed.
    EXPECT_EQ(StandIn::handedOut, handedOut);
}

// The system's own functions, where it has them (Wine has the address and route tables and
// answers the neighbour table with "invalid function").
TEST(WindowsIpv6TablesSystem, TheSystemsTablesCanBeRead) {
    const Ipv6TableBinding binding;
    const Ipv6TableFunctions& functions = binding.Functions();
    // Both the address table and the free function are needed for the reads below, so the test is
    // skipped without them.
    if (functions.GetUnicastIpAddressTable == nullptr || functions.FreeMibTable == nullptr) {
        GTEST_SKIP() << "this system has no IPv6 address table";
    }
    // Built without arguments, the tables use the system's own functions.
    IpHelperNetworkTables tables;
    std::vector<MibUnicastIpAddressRow> addresses;
    ASSERT_EQ(tables.GetIpv6AddrTable(addresses), 0u);
    for (const MibUnicastIpAddressRow& row : addresses) {
        EXPECT_LE(row.OnLinkPrefixLength, 128u) << FormatIPv6(row.Address);
    }
    const auto loopback =
        std::find_if(addresses.begin(), addresses.end(),
                     [](const MibUnicastIpAddressRow& row) { return IsIpv6Loopback(row.Address); });
    if (loopback != addresses.end()) {
        // The loopback address, where the system lists it, is a single host with prefix length
        // 128.
        EXPECT_EQ(loopback->OnLinkPrefixLength, 128u);
    }
    std::vector<MibIpNetRow2> neighbours;
    // Under Wine the neighbour table answers "invalid function", and that code counts as an empty
    // table, so 0 is still expected.
    EXPECT_EQ(tables.GetIpv6NetTable(neighbours), 0u);
    std::vector<MibIpForwardRow2> routes;
    EXPECT_EQ(tables.GetIpv6ForwardTable(routes), 0u);
    for (const MibIpForwardRow2& route : routes) {
        EXPECT_LE(route.PrefixLength, 128u) << FormatIPv6(route.DestinationPrefix);
    }
    EXPECT_TRUE(std::is_sorted(routes.begin(), routes.end(), [](const auto& a, const auto& b) {
        return a.DestinationPrefix < b.DestinationPrefix;
    }));
}

}  // namespace
}  // namespace konnexa
