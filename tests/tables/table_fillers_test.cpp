/*
 * Checks the fillers that show the ARP, address, route and adapter tables in report lists and
 * reconcile them on each later fill. Each table row is matched to a list row by a key: rows whose
 * key stays keep their place, ARP and adapter rows keep all their texts, and address and route
 * rows rewrite only their mask or metric cell. New keys are appended in table order and gone keys
 * are removed. Each list row carries a TableRowCopy of its table row, and a ChangeCounter observer
 * counts appends, removals and rewritten cells. A failed read, of the table itself or of the
 * address table the route filler uses, throws PlatformError and leaves every list as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/list_texts.h"
#include "platform/endpoint_rows.h"
#include "platform/platform_error.h"
#include "tables/table_fillers.h"

namespace konnexa {
namespace {

using testing::ChangeCounter;
using testing::ListTexts;
using testing::PlainColumns;

using testing::FakeNetworkTables;

// ARP row for 192.168.1.last with a six-byte physical address; the type number picks the type
// text, as 3 "dynamisch", 4 "statisch" and 2 "ungültig" show below.
MibIpNetRow Arp(std::uint8_t last, std::uint32_t index, std::uint32_t type,
                std::array<std::uint8_t, 8> mac = {0x00, 0x0C, 0x29, 0x3A, 0xB4, 0xF1}) {
    MibIpNetRow row;
    row.dwAddr = AddressFromOctets(192, 168, 1, last);
    row.dwIndex = index;
    row.dwType = type;
    row.dwPhysAddrLen = 6;
    row.bPhysAddr = mac;
    return row;
}

MibIpAddrRow Address(std::uint32_t address, std::uint32_t mask, std::uint32_t index) {
    MibIpAddrRow row;
    row.dwAddr = address;
    row.dwMask = mask;
    row.dwIndex = index;
    return row;
}

MibIpForwardRow Route(std::uint32_t dest, std::uint32_t mask, std::uint32_t gateway,
                      std::uint32_t ifIndex, std::uint32_t metric) {
    MibIpForwardRow row;
    row.dwForwardDest = dest;
    row.dwForwardMask = mask;
    row.dwForwardNextHop = gateway;
    row.dwForwardIfIndex = ifIndex;
    row.dwForwardMetric1 = metric;
    return row;
}

// An adapter as a source reads it: the full speed, and the 32-bit gauge saturated.
MibIfRow Adapter(const std::string& name, std::uint32_t index, std::uint64_t speed,
                 std::uint32_t macLength) {
    // Example: a speed of 10000000000 stores 0xFFFFFFFF in dwSpeed, while linkSpeed keeps all ten
    // billion.
    MibIfRow row;
    row.dwIndex = index;
    row.dwSpeed = static_cast<std::uint32_t>(std::min<std::uint64_t>(speed, 0xFFFFFFFFu));
    row.linkSpeed = speed;
    row.dwPhysAddrLen = macLength;
    row.bPhysAddr = {0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF, 0, 0};
    std::copy(name.begin(), name.end(), row.bDescr.begin());
    row.dwDescrLen = static_cast<std::uint32_t>(name.size());
    return row;
}

const std::uint32_t kMask24 = AddressFromOctets(255, 255, 255, 0);
const std::uint32_t kMask16 = AddressFromOctets(255, 255, 0, 0);
const std::uint32_t kMask8 = AddressFromOctets(255, 0, 0, 0);

TEST(FillArpTable, FirstFillShowsEveryRowAndASecondFillChangesNothing) {
    FakeNetworkTables tables;
    // Three types, plus an interface index past 65535 to show grouping: 65539 becomes "65.539".
    tables.arpTable.rows = {Arp(1, 2, 3), Arp(7, 2, 4), Arp(9, 65539, 2)};
    // A physical address length of zero gives an empty MAC cell.
    tables.arpTable.rows[2].dwPhysAddrLen = 0;
    ReportList list(PlainColumns(4));
    FillArpTable(list, tables);
    const std::vector<std::vector<std::string>> expected = {
        {"192.168.1.1", "00-0C-29-3A-B4-F1", "dynamisch", "2"},
        {"192.168.1.7", "00-0C-29-3A-B4-F1", "statisch", "2"},
        {"192.168.1.9", "", "ungültig", "65.539"},
    };
    EXPECT_EQ(ListTexts(list), expected);
    // Row 1 keeps a copy of its source row, reachable through Record as a TableRowCopy.
    const auto* copy = dynamic_cast<const TableRowCopy<MibIpNetRow>*>(list.Record(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->row, tables.arpTable.rows[1]);

    // With the table unchanged, a second fill must report no append, removal or cell write to the
    // observer.
    ChangeCounter changes;
    list.SetObserver(&changes);
    FillArpTable(list, tables);
    EXPECT_EQ(ListTexts(list), expected);
    EXPECT_EQ(changes.appended, 0);
    EXPECT_EQ(changes.removed, 0);
    EXPECT_TRUE(changes.cells.empty());
    list.SetObserver(nullptr);
}

TEST(FillArpTable, AKeptEntryKeepsItsTextsUntilItLeavesTheTable) {
    FakeNetworkTables tables;
    tables.arpTable.rows = {Arp(1, 2, 3), Arp(2, 2, 3)};
    ReportList list(PlainColumns(4));
    FillArpTable(list, tables);

    // Only the address stays the same; index, type and MAC all change, yet the row keeps the texts
    // of its first fill.
    tables.arpTable.rows[0] = Arp(1, 5, 4, {1, 2, 3, 4, 5, 6});
    FillArpTable(list, tables);
    EXPECT_EQ(ListTexts(list)[0],
              (std::vector<std::string>{"192.168.1.1", "00-0C-29-3A-B4-F1", "dynamisch", "2"}));

    // Gone for one fill, then back: a new row at the end with the new texts.
    const MibIpNetRow changed = tables.arpTable.rows[0];
    tables.arpTable.rows.erase(tables.arpTable.rows.begin());
    FillArpTable(list, tables);
    // The vanished entry is removed, leaving only 192.168.1.2.
    ASSERT_EQ(list.Count(), 1u);
    tables.arpTable.rows.insert(tables.arpTable.rows.begin(), changed);
    FillArpTable(list, tables);
    const std::vector<std::vector<std::string>> expected = {
        {"192.168.1.2", "00-0C-29-3A-B4-F1", "dynamisch", "2"},
        {"192.168.1.1", "01-02-03-04-05-06", "statisch", "5"},
    };
    EXPECT_EQ(ListTexts(list), expected);
}

TEST(FillAddressTable, AChangedMaskRewritesOnlyTheMaskColumn) {
    FakeNetworkTables tables;
    const std::uint32_t address = AddressFromOctets(10, 0, 0, 5);
    tables.addressTable.rows = {Address(AddressFromOctets(127, 0, 0, 1), kMask8, 1),
                                Address(address, kMask24, 2)};
    ReportList list(PlainColumns(3));
    FillAddressTable(list, tables);

    ChangeCounter changes;
    list.SetObserver(&changes);
    // Same address, with a new mask and a new index.
    tables.addressTable.rows[1] = Address(address, kMask16, 7);
    FillAddressTable(list, tables);
    list.SetObserver(nullptr);
    EXPECT_EQ(ListTexts(list)[1], (std::vector<std::string>{"10.0.0.5", "255.255.0.0", "2"}));
    // The observer sees a single write, row 1 column 1, the mask; the index text stays "2".
    EXPECT_EQ(changes.cells, (std::vector<std::pair<std::size_t, int>>{{1, 1}}));
    EXPECT_EQ(changes.appended, 0);
    const auto* copy = dynamic_cast<const TableRowCopy<MibIpAddrRow>*>(list.Record(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->row.dwMask, kMask16);
    EXPECT_EQ(copy->row.dwIndex, 2u);  // only the mask is stored anew
}

TEST(FillAddressTable, NewKeysAreAppendedAndGoneKeysDeleted) {
    FakeNetworkTables tables;
    const auto a = Address(AddressFromOctets(10, 0, 0, 1), kMask24, 2);
    const auto b = Address(AddressFromOctets(10, 0, 0, 2), kMask24, 2);
    const auto c = Address(AddressFromOctets(10, 0, 0, 3), kMask24, 3);
    tables.addressTable.rows = {a, b, c};
    ReportList list(PlainColumns(3));
    FillAddressTable(list, tables);

    // The table's order does not move rows; a new key goes to the end.
    const auto d = Address(AddressFromOctets(9, 0, 0, 1), kMask8, 4);
    // b is gone and d is new; a and c keep their old order although the table now lists c before
    // a, and d goes to the end.
    tables.addressTable.rows = {d, c, a};
    FillAddressTable(list, tables);
    std::vector<std::string> captions;
    for (const auto& row : ListTexts(list)) {
        captions.push_back(row[0]);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"10.0.0.1", "10.0.0.3", "9.0.0.1"}));
}

TEST(FillAddressTable, DuplicateKeysShowTwiceOnlyOnAFreshFill) {
    FakeNetworkTables tables;
    const auto a = Address(AddressFromOctets(10, 0, 0, 1), kMask24, 2);
    const auto a2 = Address(AddressFromOctets(10, 0, 0, 1), kMask16, 3);
    tables.addressTable.rows = {a, a2};
    ReportList list(PlainColumns(3));
    // An empty list appends every table row, so two rows share the address 10.0.0.1.
    FillAddressTable(list, tables);
    ASSERT_EQ(list.Count(), 2u);

    ReportList later(PlainColumns(3));
    tables.addressTable.rows = {Address(AddressFromOctets(10, 0, 0, 9), kMask24, 2)};
    FillAddressTable(later, tables);
    tables.addressTable.rows = {tables.addressTable.rows[0], a, a2};
    FillAddressTable(later, tables);
    ASSERT_EQ(later.Count(), 2u);
    // The second table row met the row the first one appended and set its mask.
    EXPECT_EQ(ListTexts(later)[1], (std::vector<std::string>{"10.0.0.1", "255.255.0.0", "2"}));
}

TEST(TableFillers, AnEmptyTableEmptiesTheList) {
    FakeNetworkTables tables;
    tables.arpTable.rows = {Arp(1, 2, 3), Arp(2, 2, 3)};
    tables.ifTable.rows = {Adapter("lo", 1, 0, 0)};
    ReportList arp(PlainColumns(4));
    ReportList nic(PlainColumns(4));
    FillArpTable(arp, tables);
    FillNicTable(nic, tables);
    tables.arpTable.rows.clear();
    tables.ifTable.rows.clear();
    // Empty but successful reads remove every row from both lists.
    FillArpTable(arp, tables);
    FillNicTable(nic, tables);
    EXPECT_EQ(arp.Count(), 0u);
    EXPECT_EQ(nic.Count(), 0u);
}

TEST(TableFillers, AFailedReadRaisesAndLeavesTheListAsItWas) {
    FakeNetworkTables tables;
    tables.arpTable.rows = {Arp(1, 2, 3)};
    tables.addressTable.rows = {Address(AddressFromOctets(10, 0, 0, 1), kMask24, 2)};
    tables.routeTable.rows = {Route(0, 0, AddressFromOctets(10, 0, 0, 254), 2, 10)};
    tables.ifTable.rows = {Adapter("eth0", 2, 1000000000, 6)};
    ReportList arp(PlainColumns(4));
    ReportList addresses(PlainColumns(3));
    ReportList routes(PlainColumns(5));
    ReportList nic(PlainColumns(4));
    FillArpTable(arp, tables);
    FillAddressTable(addresses, tables);
    FillRouteTable(routes, tables);
    FillNicTable(nic, tables);
    const auto before =
        std::vector{ListTexts(arp), ListTexts(addresses), ListTexts(routes), ListTexts(nic)};

    // An empty row set with result 13, so a read that ignored the result would empty the list.
    tables.arpTable = {{}, 13};
    tables.ifTable = {{}, 12};
    tables.routeTable.result = 5;
    EXPECT_THROW(FillArpTable(arp, tables), PlatformError);
    EXPECT_THROW(FillNicTable(nic, tables), PlatformError);
    EXPECT_THROW(FillRouteTable(routes, tables), PlatformError);
    // The route filler also raises when the address table it names interfaces with fails.
    tables.routeTable.result = 0;
    tables.routeTable.rows.clear();
    // A changed route, so the list would differ had the fill gone through.
    tables.routeTable.rows.push_back(Route(0, 0, 1, 2, 11));
    tables.addressTable.result = 13;
    EXPECT_THROW(FillRouteTable(routes, tables), PlatformError);
    try {
        FillAddressTable(addresses, tables);
        FAIL() << "no error raised";
    } catch (const PlatformError& error) {
        // The error keeps the platform's result code, and its message is the system text for that
        // code.
        EXPECT_EQ(error.Code(), 13u);
        EXPECT_EQ(std::string(error.what()), SystemErrorText(13));
    }
    // Every list still holds the texts of the first fill, including those whose failed reads
    // carried no rows.
    EXPECT_EQ(
        (std::vector{ListTexts(arp), ListTexts(addresses), ListTexts(routes), ListTexts(nic)}),
        before);
}

TEST(FillNicTable, ShowsNameMacSpeedAndNumberWithTheAdapterImage) {
    FakeNetworkTables tables;
    // lo has no MAC and speed 0; eth0 has an index past 65535 to show grouping.
    tables.ifTable.rows = {Adapter("lo", 1, 0, 0), Adapter("eth0", 65539, 1000000000, 6)};
    ReportList list(PlainColumns(4));
    FillNicTable(list, tables);
    const std::vector<std::vector<std::string>> expected = {
        {"lo", "", "0", "1"},
        {"eth0", "52-54-00-AB-CD-EF", "1.000.000.000", "65.539"},
    };
    EXPECT_EQ(ListTexts(list), expected);
    // Every adapter row gets image index 1.
    EXPECT_EQ(list.Row(0).imageIndex, 1);
    EXPECT_EQ(list.Row(1).imageIndex, 1);

    // A kept adapter is never rewritten, whatever changed.
    tables.ifTable.rows[1].dwSpeed = 10;
    FillNicTable(list, tables);
    EXPECT_EQ(ListTexts(list), expected);
}

// Adapters past the 32-bit gauge show their full speed, grouped like every number.
TEST(FillNicTable, ShowsSpeedsPastFourGigabitsInFull) {
    const struct {
        std::uint64_t speed;
        const char* text;
    } cases[] = {
        {4294967295u, "4.294.967.295"},
        {4294967296u, "4.294.967.296"},
        {10000000000u, "10.000.000.000"},
        {400000000000u, "400.000.000.000"},
        {4294967294000000u, "4.294.967.294.000.000"},
    };
    for (const auto& c : cases) {
        FakeNetworkTables tables;
        // The speed text comes from linkSpeed: every case past 4294967295 stores the same
        // saturated dwSpeed, yet each shows a different text.
        tables.ifTable.rows = {Adapter("eth0", 2, c.speed, 6)};
        ReportList list(PlainColumns(4));
        FillNicTable(list, tables);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(ListTexts(list)[0][2], c.text) << c.speed;
    }
}

TEST(FillRouteTable, TheInterfaceColumnShowsTheFirstAddressOfTheInterface) {
    FakeNetworkTables tables;
    const std::uint32_t gateway = AddressFromOctets(192, 168, 1, 254);
    tables.addressTable.rows = {Address(AddressFromOctets(192, 168, 1, 10), kMask24, 2),
                                Address(AddressFromOctets(192, 168, 1, 11), kMask24, 2),
                                Address(AddressFromOctets(127, 0, 0, 1), kMask8, 1)};
    tables.routeTable.rows = {Route(0, 0, gateway, 2, 100),
                              Route(AddressFromOctets(10, 8, 0, 0), kMask16, 0, 11, 0)};
    ReportList list(PlainColumns(5));
    FillRouteTable(list, tables);
    const std::vector<std::vector<std::string>> expected = {
        {"0.0.0.0", "0.0.0.0", "192.168.1.254", "192.168.1.10", "100"},
        {"10.8.0.0", "255.255.0.0", "0.0.0.0", "11.0.0.0", "0"},
    };
    EXPECT_EQ(ListTexts(list), expected);
    const auto* copy = dynamic_cast<const TableRowCopy<MibIpForwardRow>*>(list.Record(0));
    ASSERT_NE(copy, nullptr);
    // The stored row copy carries the chosen address in dwForwardIfIndex in place of the interface
    // number.
    EXPECT_EQ(copy->row.dwForwardIfIndex, AddressFromOctets(192, 168, 1, 10));
}

TEST(FillRouteTable, AChangedMetricRewritesOnlyTheMetricColumn) {
    FakeNetworkTables tables;
    const std::uint32_t gateway = AddressFromOctets(192, 168, 1, 254);
    tables.addressTable.rows = {Address(AddressFromOctets(192, 168, 1, 10), kMask24, 2),
                                Address(AddressFromOctets(10, 0, 0, 1), kMask8, 3)};
    tables.routeTable.rows = {Route(0, 0, gateway, 2, 100)};
    ReportList list(PlainColumns(5));
    FillRouteTable(list, tables);

    ChangeCounter changes;
    list.SetObserver(&changes);
    // Another interface and a new metric: the route keeps its old interface text.
    tables.routeTable.rows = {Route(0, 0, gateway, 3, 1234567)};
    FillRouteTable(list, tables);
    list.SetObserver(nullptr);
    EXPECT_EQ(ListTexts(list),
              (std::vector<std::vector<std::string>>{
                  {"0.0.0.0", "0.0.0.0", "192.168.1.254", "192.168.1.10", "1.234.567"}}));
    // The observer sees one write, cell (0, 4), the metric; the new interface 3 would have named
    // 10.0.0.1.
    EXPECT_EQ(changes.cells, (std::vector<std::pair<std::size_t, int>>{{0, 4}}));
}

TEST(FillRouteTable, TheKeyIsDestinationAndGatewayWithoutTheMask) {
    FakeNetworkTables tables;
    const std::uint32_t dest = AddressFromOctets(10, 0, 0, 0);
    tables.addressTable.rows = {Address(AddressFromOctets(10, 0, 0, 1), kMask8, 2)};
    // Same destination and gateway with different masks: on an empty list both are appended.
    tables.routeTable.rows = {Route(dest, kMask8, 0, 2, 1), Route(dest, kMask16, 0, 2, 2)};
    ReportList fresh(PlainColumns(5));
    FillRouteTable(fresh, tables);
    EXPECT_EQ(fresh.Count(), 2u);

    ReportList later(PlainColumns(5));
    const auto other = Route(AddressFromOctets(172, 16, 0, 0), kMask16, 0, 2, 5);
    tables.routeTable.rows = {other};
    FillRouteTable(later, tables);
    // In a list that already has rows the two routes share one key: the first is appended, and the
    // second only updates its metric to 2, so the mask stays 255.0.0.0.
    tables.routeTable.rows = {other, Route(dest, kMask8, 0, 2, 1), Route(dest, kMask16, 0, 2, 2)};
    FillRouteTable(later, tables);
    ASSERT_EQ(later.Count(), 2u);
    EXPECT_EQ(ListTexts(later)[1],
              (std::vector<std::string>{"10.0.0.0", "255.0.0.0", "0.0.0.0", "10.0.0.1", "2"}));
}

TEST(FillRouteTable, EmptyTables) {
    FakeNetworkTables tables;
    tables.addressTable.rows = {Address(AddressFromOctets(10, 0, 0, 1), kMask8, 2)};
    tables.routeTable.rows = {Route(0, 0, 1, 2, 1)};
    ReportList list(PlainColumns(5));
    FillRouteTable(list, tables);
    const auto before = ListTexts(list);

    // Without addresses nothing can be named: the list stays, also when the routes changed.
    tables.addressTable.rows.clear();
    tables.routeTable.rows = {Route(5, 0, 1, 2, 1)};
    FillRouteTable(list, tables);
    EXPECT_EQ(ListTexts(list), before);

    // Without routes the list empties, and the address table is not read.
    const int addressReads = tables.addressTable.reads;
    tables.routeTable.rows.clear();
    FillRouteTable(list, tables);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(tables.addressTable.reads, addressReads);
}

TEST(TableFillers, ManyRowsReconcileLikeTheScan) {
    // A large table with a share of rows replaced: the outcome of the hash lookups is that of
    // the row-by-row scan: kept rows in place, new rows appended in table order.
    FakeNetworkTables tables;
    // 5000 rows with addresses 1 to 5000 and indexes 0 to 4999.
    for (std::uint32_t i = 0; i < 5000; ++i) {
        tables.addressTable.rows.push_back(Address(i + 1, kMask24, i));
    }
    ReportList list(PlainColumns(3));
    FillAddressTable(list, tables);
    std::vector<std::uint32_t> expectedOrder;
    std::vector<MibIpAddrRow> next;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        // Drops each row whose i is divisible by 3, 1667 of them, and keeps 3333 in their old
        // order.
        if (i % 3 != 0) {
            next.push_back(Address(i + 1, kMask24, i));
            expectedOrder.push_back(i + 1);
        }
    }
    // 700 new addresses from 100000 are inserted at even positions near the front, so in the table
    // they come before most kept rows.
    for (std::uint32_t i = 0; i < 700; ++i) {
        next.insert(next.begin() + i * 2, Address(100000 + i, kMask24, 1));
    }
    // New keys still go after every kept row, in table order: 3333 + 700 = 4033 rows.
    for (std::uint32_t i = 0; i < 700; ++i) {
        expectedOrder.push_back(100000 + i);
    }
    tables.addressTable.rows = next;
    FillAddressTable(list, tables);
    ASSERT_EQ(list.Count(), expectedOrder.size());
    for (std::size_t index = 0; index < list.Count(); ++index) {
        const auto* copy = dynamic_cast<const TableRowCopy<MibIpAddrRow>*>(list.Record(index));
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->row.dwAddr, expectedOrder[index]) << index;
    }
}

}  // namespace
}  // namespace konnexa
