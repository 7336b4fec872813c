// The IPv6 rows of the ARP, address and route pages: shown after the IPv4 rows while the view
// switch is on, kept in step by the same rules, gone when it is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/ipv6_literal.h"
#include "fakes/list_texts.h"
#include "platform/endpoint_rows.h"
#include "platform/ipv6_address.h"
#include "platform/platform_error.h"
#include "tables/table_fillers.h"
#include "tables/table_texts.h"

namespace konnexa {
namespace {

using testing::ChangeCounter;
using testing::FakeNetworkTables;
using Texts = std::vector<std::vector<std::string>>;
using testing::ListTexts;
using testing::PlainColumns;
using testing::V6;

// Builds a dynamic IPv4 ARP entry on interface 2, named eth0 by the fixture. Only the last octet
// varies, so rows differ by address alone.
MibIpNetRow Arp4(std::uint8_t last) {
    MibIpNetRow row;
    row.dwAddr = AddressFromOctets(192, 168, 1, last);
    row.dwIndex = 2;
    row.dwType = kArpTypeDynamic;
    row.dwPhysAddrLen = 6;
    row.bPhysAddr = {0x00, 0x0C, 0x29, 0x3A, 0xB4, 0xF1};
    return row;
}

// Builds an IPv6 neighbour entry. A macLength of 0 leaves the MAC column empty even though the
// byte array is still filled, so the length, not the bytes, decides what is shown.
MibIpNetRow2 Neighbor(std::string_view address, std::uint32_t index, std::uint32_t state,
                      std::uint32_t macLength = 6) {
    MibIpNetRow2 row;
    row.Address = V6(address);
    row.InterfaceIndex = index;
    row.State = state;
    row.PhysicalAddressLength = macLength;
    row.PhysicalAddress = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
    return row;
}

MibIpAddrRow Address4(std::uint32_t address, std::uint32_t index) {
    return {address, index, AddressFromOctets(255, 0, 0, 0), 0, 0};
}

// An IPv6 address row whose prefix length takes the IPv4 mask column, shown as "/length".
MibUnicastIpAddressRow Address6(std::string_view address, std::uint32_t index,
                                std::uint32_t prefixLength) {
    return {V6(address), index, prefixLength};
}

// An IPv6 route: prefix and length fill the first two columns, the next hop the third and the
// metric the last.
MibIpForwardRow2 Route6(std::string_view prefix, std::uint32_t length, std::string_view nextHop,
                        std::uint32_t index, std::uint32_t metric) {
    MibIpForwardRow2 row;
    row.DestinationPrefix = V6(prefix);
    row.PrefixLength = length;
    row.NextHop = V6(nextHop);
    row.InterfaceIndex = index;
    row.Metric = metric;
    return row;
}

class Ipv6TablesTest : public ::testing::Test {
protected:
    // Only indexes 1 to 3 have names; any other index, such as 9, appears as a number wherever a
    // name would go.
    Ipv6TablesTest() { tables.interfaceNames = {{1, "lo"}, {2, "eth0"}, {3, "wlan0"}}; }
    // Every fill reads this fake. Its per-table rows, result codes and read counters let a test
    // set contents, make a read fail and count reads.
    FakeNetworkTables tables;
};

TEST_F(Ipv6TablesTest, TheArpPageListsTheNeighboursAfterTheIpv4Entries) {
    tables.arpTable.rows = {Arp4(1), Arp4(7)};
    tables.neighborTable6.rows = {
        Neighbor("fe80::1", 2, kNeighborReachable),
        Neighbor("2001:db8::0:0:1", 2, kNeighborStale),
        Neighbor("fe80::2", 3, kNeighborPermanent),
        Neighbor("fe80::3", 9, kNeighborIncomplete, 0),  // an interface without a name
        Neighbor("2001:db8::5", 65539, kNeighborUnreachable, 0),
        Neighbor("2001:db8::6", 2, 77),  // a state the platform may add later
    };
    ReportList list = ReportList(PlainColumns(4));
    // The trailing true switches the IPv6 view on; without it a fill builds the IPv4 page alone.
    FillArpTable(list, tables, true);
    // A zone suffix is added only to link-local fe80:: addresses. Addresses appear in compressed
    // form, so "2001:db8::0:0:1" becomes "2001:db8::1". Interface numbers use a dot as thousands
    // separator (65539 as "65.539"), and an unknown state such as 77 maps to "andere".
    const Texts expected = {
        {"192.168.1.1", "00-0C-29-3A-B4-F1", "dynamisch", "2"},
        {"192.168.1.7", "00-0C-29-3A-B4-F1", "dynamisch", "2"},
        {"fe80::1%eth0", "52-54-00-12-34-56", "dynamisch", "2"},
        {"2001:db8::1", "52-54-00-12-34-56", "dynamisch", "2"},
        {"fe80::2%wlan0", "52-54-00-12-34-56", "statisch", "3"},
        {"fe80::3%9", "", "ungültig", "9"},
        {"2001:db8::5", "", "ungültig", "65.539"},
        {"2001:db8::6", "52-54-00-12-34-56", "andere", "2"},
    };
    EXPECT_EQ(ListTexts(list), expected);
    // Each list row keeps a copy of its platform row; record 2 is the first neighbour, following
    // the two IPv4 rows.
    const auto* copy = dynamic_cast<const TableRowCopy<MibIpNetRow2>*>(list.Record(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->row, tables.neighborTable6.rows[0]);

    // The same tables again: nothing changes, also for rows whose texts would now differ.
    tables.neighborTable6.rows[0].State = kNeighborPermanent;
    ChangeCounter changes;
    list.SetObserver(&changes);
    FillArpTable(list, tables, true);
    list.SetObserver(nullptr);
    EXPECT_EQ(ListTexts(list), expected);
    // No appends or removals means the row was neither replaced nor moved, and no cell entries
    // means no text was rewritten.
    EXPECT_EQ(changes.appended + changes.removed, 0);
    EXPECT_TRUE(changes.cells.empty());
}

TEST_F(Ipv6TablesTest, WithTheSwitchOffThePagesAreThoseOfIpv4Alone) {
    tables.arpTable.rows = {Arp4(1)};
    tables.neighborTable6.rows = {Neighbor("fe80::1", 2, kNeighborReachable)};
    tables.addressTable.rows = {Address4(AddressFromOctets(127, 0, 0, 1), 1)};
    tables.addressTable6.rows = {Address6("::1", 1, 128)};
    tables.routeTable.rows = {{AddressFromOctets(127, 0, 0, 0), AddressFromOctets(255, 0, 0, 0), 0,
                               0, 1, kRouteTypeDirect, 2, 0, 0, 0}};
    tables.routeTable6.rows = {Route6("::1", 128, "::", 1, 256)};
    ReportList arp = ReportList(PlainColumns(4));
    ReportList addresses = ReportList(PlainColumns(3));
    ReportList routes = ReportList(PlainColumns(5));
    FillArpTable(arp, tables, true);
    FillAddressTable(addresses, tables, true);
    FillRouteTable(routes, tables, true);
    // With the switch on, each page holds one IPv4 row and one IPv6 row.
    ASSERT_EQ(arp.Count(), 2u);
    ASSERT_EQ(addresses.Count(), 2u);
    ASSERT_EQ(routes.Count(), 2u);

    // Lists filled without the switch give the pure IPv4 texts to compare against.
    ReportList arp4 = ReportList(PlainColumns(4));
    ReportList addresses4 = ReportList(PlainColumns(3));
    ReportList routes4 = ReportList(PlainColumns(5));
    FillArpTable(arp4, tables);
    FillAddressTable(addresses4, tables);
    FillRouteTable(routes4, tables);

    // The next fill without the switch drops the IPv6 rows and reads no IPv6 table, so not even
    // a failing one is noticed.
    tables.neighborTable6.result = 13;
    // These nonzero results make any IPv6 read throw, so fills that pass below prove no IPv6 table
    // was read.
    tables.addressTable6.result = 13;
    tables.routeTable6.result = 13;
    FillArpTable(arp, tables, false);
    FillAddressTable(addresses, tables, false);
    FillRouteTable(routes, tables, false);
    EXPECT_EQ(ListTexts(arp), ListTexts(arp4));
    EXPECT_EQ(ListTexts(addresses), ListTexts(addresses4));
    EXPECT_EQ(ListTexts(routes), ListTexts(routes4));
    // The counts are unchanged from the switched-on fills above, so the three switched-off fills
    // made no IPv6 read.
    EXPECT_EQ(tables.neighborTable6.reads, 1);
    EXPECT_EQ(tables.addressTable6.reads, 2);  // the address and route fills with the switch on
    EXPECT_EQ(tables.routeTable6.reads, 1);

    // The shell's switch takes them away at once, before any fill.
    tables.neighborTable6.result = 0;
    // The neighbour read succeeds again, so this list gets its IPv6 row back.
    ReportList mixed = ReportList(PlainColumns(4));
    FillArpTable(mixed, tables, true);
    ChangeCounter changes;
    mixed.SetObserver(&changes);
    // IPv6 rows are removed straight from the list without reading any table, and the IPv4 rows
    // stay; one neighbour means one removal.
    DeleteIpv6TableRows(mixed);
    mixed.SetObserver(nullptr);
    EXPECT_EQ(ListTexts(mixed), ListTexts(arp4));
    EXPECT_EQ(changes.removed, 1);
}

TEST_F(Ipv6TablesTest, AddressesShowTheirPrefixLengthAndKeepTheirRowWhenItChanges) {
    tables.addressTable.rows = {Address4(AddressFromOctets(10, 0, 0, 1), 2)};
    tables.addressTable6.rows = {Address6("::1", 1, 128), Address6("2001:db8:0:1::10", 2, 64),
                                 Address6("fe80::5054:ff:fe12:3456", 2, 64)};
    ReportList list = ReportList(PlainColumns(3));
    FillAddressTable(list, tables, true);
    // ::1 and global addresses carry no zone, while the link-local one gains "%eth0".
    EXPECT_EQ(ListTexts(list), (Texts{{"10.0.0.1", "255.0.0.0", "2"},
                                      {"::1", "/128", "1"},
                                      {"2001:db8:0:1::10", "/64", "2"},
                                      {"fe80::5054:ff:fe12:3456%eth0", "/64", "2"}}));

    // A new prefix length rewrites the mask column of its row alone; another interface
    // number does not show for an address without zone.
    tables.addressTable6.rows[1].OnLinkPrefixLength = 56;
    // The global address keeps its row because its key has no zone, so only the mask cell is
    // rewritten and the interface column still reads "2".
    tables.addressTable6.rows[1].InterfaceIndex = 3;
    ChangeCounter changes;
    list.SetObserver(&changes);
    FillAddressTable(list, tables, true);
    list.SetObserver(nullptr);
    EXPECT_EQ(ListTexts(list)[2], (std::vector<std::string>{"2001:db8:0:1::10", "/56", "2"}));
    // Cell {2, 1} is list row 2, column 1, the mask column; no other cell is written.
    EXPECT_EQ(changes.cells, (std::vector<std::pair<std::size_t, int>>{{2, 1}}));
    EXPECT_EQ(changes.appended + changes.removed, 0);
    // The stored copy is refreshed to the new platform row, not just the changed text.
    const auto* copy = dynamic_cast<const TableRowCopy<MibUnicastIpAddressRow>*>(list.Record(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->row.OnLinkPrefixLength, 56u);
}

TEST_F(Ipv6TablesTest, KeysHoldTheWholeAddressAndTheZoneOfALinkLocalOne) {
    // Addresses that differ only in their last 64 bits, or only in their zone, are rows of
    // their own through every fill.
    tables.addressTable6.rows = {Address6("2001:db8::1", 2, 64), Address6("2001:db8::2", 2, 64),
                                 Address6("fe80::1", 2, 64), Address6("fe80::1", 3, 64)};
    ReportList list = ReportList(PlainColumns(3));
    FillAddressTable(list, tables, true);
    // A second identical fill still gives four rows; a key dropping the low 64 bits or the zone
    // would merge two of them.
    ASSERT_EQ(list.Count(), 4u);
    FillAddressTable(list, tables, true);
    ASSERT_EQ(list.Count(), 4u);

    // One of each pair goes; the other stays and the one that went comes back at the end.
    const auto gone = tables.addressTable6.rows;
    // Keeps 2001:db8::1 and fe80::1 on wlan0, dropping their partners.
    tables.addressTable6.rows = {gone[0], gone[3]};
    FillAddressTable(list, tables, true);
    EXPECT_EQ(ListTexts(list), (Texts{{"2001:db8::1", "/64", "2"}, {"fe80::1%wlan0", "/64", "3"}}));
    tables.addressTable6.rows = gone;
    // Returning rows are appended after the survivors, not put back in their former places.
    FillAddressTable(list, tables, true);
    EXPECT_EQ(ListTexts(list), (Texts{{"2001:db8::1", "/64", "2"},
                                      {"fe80::1%wlan0", "/64", "3"},
                                      {"2001:db8::2", "/64", "2"},
                                      {"fe80::1%eth0", "/64", "2"}}));

    // The same for neighbours, and an IPv6 address never meets an IPv4 one with the same
    // leading bytes.
    MibIpNetRow ipv4 = Arp4(1);
    ipv4.dwAddr = AddressFromOctets(0x20, 0x01, 0x0d, 0xb8);
    tables.arpTable.rows = {ipv4};
    tables.neighborTable6.rows = {Neighbor("2001:db8::1", 2, kNeighborReachable),
                                  Neighbor("2001:db8::1:0:0:1", 2, kNeighborReachable)};
    ReportList arp = ReportList(PlainColumns(4));
    // The first fill is IPv4 only; the second appends both neighbours, making three rows.
    FillArpTable(arp, tables);
    FillArpTable(arp, tables, true);
    EXPECT_EQ(arp.Count(), 3u);
    FillArpTable(arp, tables, true);
    // The IPv4 row stays first through both fills.
    EXPECT_EQ(ListTexts(arp)[0][0], "32.1.13.184");
    EXPECT_EQ(ListTexts(arp)[1][0], "2001:db8::1");
    EXPECT_EQ(ListTexts(arp)[2][0], "2001:db8::1:0:0:1");
}

TEST_F(Ipv6TablesTest, NewRowsOfEitherFamilyAreAppendedAtTheEnd) {
    tables.arpTable.rows = {Arp4(1)};
    tables.neighborTable6.rows = {Neighbor("2001:db8::1", 2, kNeighborReachable)};
    ReportList list = ReportList(PlainColumns(4));
    FillArpTable(list, tables, true);
    tables.arpTable.rows = {Arp4(1), Arp4(2)};
    // A neighbour inserted at the front of the platform table still lands at the end of the list,
    // after the new IPv4 row, so position follows when a row was first seen.
    tables.neighborTable6.rows.insert(tables.neighborTable6.rows.begin(),
                                      Neighbor("2001:db8::9", 2, kNeighborReachable));
    FillArpTable(list, tables, true);
    std::vector<std::string> captions;
    for (const auto& row : ListTexts(list)) {
        captions.push_back(row[0]);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"192.168.1.1", "2001:db8::1", "192.168.1.2",
                                                  "2001:db8::9"}));

    // Only IPv6 rows left: the list keeps them; nothing at all empties it.
    tables.arpTable.rows.clear();
    // With no IPv4 entries left, only the IPv4 row is removed and the neighbour rows stay.
    FillArpTable(list, tables, true);
    EXPECT_EQ(list.Count(), 2u);
    tables.neighborTable6.rows.clear();
    FillArpTable(list, tables, true);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(Ipv6TablesTest, RoutesNameGatewayAndInterfaceAndUpdateTheirMetric) {
    tables.addressTable.rows = {Address4(AddressFromOctets(10, 0, 0, 1), 2)};
    tables.routeTable.rows = {
        {0, 0, 0, AddressFromOctets(10, 0, 0, 254), 2, kRouteTypeIndirect, 2, 0, 0, 100}};
    // Interface 2 has two IPv6 addresses; the expected texts show the first listed, 2001:db8::10,
    // in the interface column.
    tables.addressTable6.rows = {Address6("2001:db8::10", 2, 64), Address6("2001:db8::11", 2, 64),
                                 Address6("fe80::a", 3, 64)};
    tables.routeTable6.rows = {
        Route6("::", 0, "fe80::1", 2, 1024),     Route6("2001:db8::", 64, "::", 2, 256),
        Route6("fe80::", 64, "::", 2, 256),      Route6("fe80::", 64, "::", 3, 256),
        Route6("2001:db8:ff::", 48, "::", 7, 5),  // an interface without IPv6 address
    };
    ReportList list = ReportList(PlainColumns(5));
    FillRouteTable(list, tables, true);
    // The IPv6 interface column holds an address of the route's interface, zoned when link-local,
    // or the bare index (7) when the interface has none. Next hops get a zone by the same rule,
    // and a metric of 1024 shows as "1.024".
    const Texts expected = {
        {"0.0.0.0", "0.0.0.0", "10.0.0.254", "10.0.0.1", "100"},
        {"::", "/0", "fe80::1%eth0", "2001:db8::10", "1.024"},
        {"2001:db8::", "/64", "::", "2001:db8::10", "256"},
        {"fe80::", "/64", "::", "2001:db8::10", "256"},
        {"fe80::", "/64", "::", "fe80::a%wlan0", "256"},
        {"2001:db8:ff::", "/48", "::", "7", "5"},
    };
    EXPECT_EQ(ListTexts(list), expected);

    // A new metric rewrites the metric column alone; the link's route of each interface is a
    // row of its own from fill to fill.
    tables.routeTable6.rows[3].Metric = 1000;
    // Platform route 3 is fe80::/64 on wlan0, list row 4 after the IPv4 route. Only cell {4, 4},
    // its metric, is written, while the same prefix on eth0 keeps "256", so the interface is part
    // of the key.
    ChangeCounter changes;
    list.SetObserver(&changes);
    FillRouteTable(list, tables, true);
    list.SetObserver(nullptr);
    EXPECT_EQ(changes.cells, (std::vector<std::pair<std::size_t, int>>{{4, 4}}));
    EXPECT_EQ(changes.appended + changes.removed, 0);
    EXPECT_EQ(ListTexts(list)[4][4], "1.000");
    EXPECT_EQ(ListTexts(list)[3][4], "256");

    // The same prefix with another length is another route.
    tables.routeTable6.rows.push_back(Route6("2001:db8::", 56, "::", 2, 256));
    // 2001:db8::/56 becomes a seventh row rather than matching the /64 route, so the prefix length
    // is part of the key.
    FillRouteTable(list, tables, true);
    ASSERT_EQ(list.Count(), 7u);
    EXPECT_EQ(ListTexts(list)[6][1], "/56");
}

TEST_F(Ipv6TablesTest, Ipv6RoutesNeedNoIpv4Table) {
    // No IPv4 route: the IPv4 addresses are not needed, and an empty IPv4 address table does
    // not keep the IPv6 routes from showing.
    tables.routeTable6.rows = {Route6("::1", 128, "::", 1, 0)};
    ReportList list = ReportList(PlainColumns(5));
    FillRouteTable(list, tables, true);
    EXPECT_EQ(ListTexts(list), (Texts{{"::1", "/128", "::", "1", "0"}}));
    // No read of the IPv4 address table shows it is read only when there are IPv4 routes to label.
    EXPECT_EQ(tables.addressTable.reads, 0);
}

TEST_F(Ipv6TablesTest, AFailedIpv6ReadRaisesAndLeavesTheListAsItWas) {
    tables.arpTable.rows = {Arp4(1)};
    tables.neighborTable6.rows = {Neighbor("2001:db8::1", 2, kNeighborReachable)};
    tables.addressTable.rows = {Address4(AddressFromOctets(10, 0, 0, 1), 2)};
    tables.addressTable6.rows = {Address6("2001:db8::10", 2, 64)};
    tables.routeTable6.rows = {Route6("2001:db8::", 64, "::", 2, 256)};
    ReportList arp = ReportList(PlainColumns(4));
    ReportList addresses = ReportList(PlainColumns(3));
    ReportList routes = ReportList(PlainColumns(5));
    FillArpTable(arp, tables, true);
    FillAddressTable(addresses, tables, true);
    FillRouteTable(routes, tables, true);
    // Snapshot of all three pages, to compare after the failing fills.
    const auto before = std::vector{ListTexts(arp), ListTexts(addresses), ListTexts(routes)};

    // IPv4 rows added before a failing fill must not appear either, so a failed IPv6 read discards
    // the whole fill, IPv4 part included.
    tables.arpTable.rows.push_back(Arp4(2));
    tables.neighborTable6.result = 13;
    EXPECT_THROW(FillArpTable(arp, tables, true), PlatformError);
    tables.addressTable.rows.push_back(Address4(AddressFromOctets(10, 0, 0, 2), 2));
    tables.addressTable6.result = 13;
    EXPECT_THROW(FillAddressTable(addresses, tables, true), PlatformError);
    // The route filler reads the IPv6 addresses for its interface column.
    EXPECT_THROW(FillRouteTable(routes, tables, true), PlatformError);
    tables.addressTable6.result = 0;
    // With the addresses readable again, a failing IPv6 route read still throws on its own.
    tables.routeTable6.result = 5;
    EXPECT_THROW(FillRouteTable(routes, tables, true), PlatformError);
    // None of the pages changed, including the IPv4 rows that were pending before each failure.
    EXPECT_EQ((std::vector{ListTexts(arp), ListTexts(addresses), ListTexts(routes)}), before);
}

// Permanent maps to "statisch"; probe, delay, stale and reachable map to "dynamisch"; unreachable
// and incomplete map to "ungültig". Any other value, up to the largest 32-bit one, maps to
// "andere".
TEST(NeighborStates, ShowAsTheArpTypes) {
    const struct {
        std::uint32_t state;
        std::string_view type;
    } cases[] = {
        {kNeighborUnreachable, "ungültig"},
        {kNeighborIncomplete, "ungültig"},
        {kNeighborProbe, "dynamisch"},
        {kNeighborDelay, "dynamisch"},
        {kNeighborStale, "dynamisch"},
        {kNeighborReachable, "dynamisch"},
        {kNeighborPermanent, "statisch"},
        {7, "andere"},
        {0xFFFFFFFF, "andere"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArpTypeName(ArpTypeOfNeighborState(c.state)), c.type) << c.state;
    }
    // The length is written after a slash, zero included.
    EXPECT_EQ(PrefixLengthText(64), "/64");
    EXPECT_EQ(PrefixLengthText(0), "/0");
}

}  // namespace
}  // namespace konnexa
