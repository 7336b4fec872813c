/*
 * Tests that IPv6 endpoints share one list with IPv4 ones. Rows appear in the order TCP, TCPv6,
 * UDP, UDPv6, share the running number, keys and lookup handling, and follow the showIpv6 and
 * showUdp switches. The fixture gives each family an empty snapshot that was read successfully and
 * shows UDP with names off, so each test sets only the tables it needs. Column collects one
 * column's texts from top to bottom, for comparing the whole list at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/list_compare.h"
#include "monitor_test_support.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kAny6;
using testing::kLanHost;
using testing::kLanHost6;
using testing::kLoopback6;
using testing::kWebHost;
using testing::kWebHost6;
using testing::Tcp;
using testing::Tcp6;
using testing::Udp;
using testing::Udp6;
using testing::V6;
using RowCells = std::array<std::string, 7>;

// Two link-local addresses. The tests pair them with zone 2, which the formatter shows as the
// suffix "%eth0".
const Ipv6Bytes kLinkLocal = V6({0xfe80, 0, 0, 0, 0, 0, 0, 1});
const Ipv6Bytes kLinkLocalPeer = V6({0xfe80, 0, 0, 0, 0, 0, 0, 2});

class Ipv6RowsTest : public ::testing::Test, public testing::MonitorFixture {
protected:
    Ipv6RowsTest() {
        monitor.switches.byName = false;
        monitor.switches.showUdp = true;
        source.tcp = TcpEndpointSnapshot{{}, true};
        source.udp = UdpEndpointSnapshot{{}, true};
    }

    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (std::size_t row = 0; row < monitor.List().Count(); ++row) {
            texts.push_back(Cell(row, column));
        }
        return texts;
    }
};

// The last Tcp6 argument is the zone. Zone 9 has no interface name, so its number is shown
// instead. The IPv6 record keeps address and zone together in its key, while its IPv4 row view
// stays zero.
TEST_F(Ipv6RowsTest, BothFamiliesAreRowsOfOneListWithTheSameColumns) {
    source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 80, kAny, 0)}, true};
    source.tcp6 = Tcp6EndpointSnapshot{
        {Tcp6(kTcpStateListen, kAny6, 80, kAny6, 0),
         Tcp6(kTcpStateEstablished, kLanHost6, 40002, kWebHost6, 443, 200),
         Tcp6(kTcpStateEstablished, kLinkLocal, 22, kLinkLocalPeer, 50000, 100, 2),
         Tcp6(kTcpStateEstablished, kLoopback6, 5432, kLoopback6, 40001, 7)},
        true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    // The false flag means this UDPv6 table has no owner ids, so its row shows "-".
    source.udp6 = Udp6EndpointSnapshot{{Udp6(kLinkLocal, 546, 100, 9)}, false};

    Refresh();

    struct Expected {
        RowCells cells;
        int image;
    };
    const Expected expected[] = {
        {{"TCP", "0.0.0.0", "80", "0.0.0.0", "0", "ABHÖREN", "  100 /usr/sbin/sshd"}, 0},
        // A socket on :: is a row of its own beside the one on 0.0.0.0.
        {{"TCPv6", "::", "80", "::", "0", "ABHÖREN", "  100 /usr/sbin/sshd"}, 0},
        {{"TCPv6", "2001:db8::5", "40002", "2001:db8::80", "443", "HERGESTELLT", "  200 firefox"},
         4},
        {{"TCPv6", "fe80::1%eth0", "22", "fe80::2%eth0", "50000", "HERGESTELLT",
          "  100 /usr/sbin/sshd"},
         4},
        {{"TCPv6", "::1", "5432", "::1", "40001", "HERGESTELLT", "    7 unbekannt"}, 0},
        {{"UDP", "0.0.0.0", "53", "*:*", "", "", "  100 /usr/sbin/sshd"}, -1},
        // A zone without a name shows its number; a table without owners shows none.
        {{"UDPv6", "fe80::1%9", "546", "*:*", "", "", "-"}, -1},
    };
    ASSERT_EQ(monitor.List().Count(), std::size(expected));
    for (std::size_t row = 0; row < std::size(expected); ++row) {
        EXPECT_EQ(Cells(row), expected[row].cells) << "row " << row;
        EXPECT_EQ(monitor.List().Row(row).imageIndex, expected[row].image) << "row " << row;
    }
    EXPECT_TRUE(Record(3).IsIpv6());
    EXPECT_FALSE(Record(0).IsIpv6());
    const MibTcp6Row key = Record(3).Tcp6Row();
    EXPECT_EQ(key.localAddr, (Ipv6Address{kLinkLocal, 2}));
    EXPECT_EQ(key.remoteAddr, (Ipv6Address{kLinkLocalPeer, 2}));
    EXPECT_EQ(key.dwLocalPort, PortField(22));
    EXPECT_EQ(key.dwRemotePort, PortField(50000));
    EXPECT_EQ(Record(3).TcpRow().dwLocalAddr, 0u);
}

// New rows are appended at the end and numbered 0, 1, 2 across TCP, TCPv6 and UDPv6. Then the
// TCPv6 listener and the UDPv6 endpoint leave, giving two removals. The connection's state change
// counts once and adds no row.
TEST_F(Ipv6RowsTest, LaterRowsOfBothFamiliesShareTheRunningNumberAndGoWhenTheirEndpointGoes) {
    const auto listener6 = Tcp6(kTcpStateListen, kAny6, 22, kAny6, 0);
    auto web6 = Tcp6(kTcpStateSynSent, kLanHost6, 40002, kWebHost6, 443);
    source.tcp6 = Tcp6EndpointSnapshot{{listener6}, true};
    Refresh();
    ASSERT_EQ(Column(0), (std::vector<std::string>{"TCPv6"}));

    source.tcp =
        TcpEndpointSnapshot{{Tcp(kTcpStateEstablished, kLanHost, 40003, kWebHost, 80)}, true};
    source.tcp6 = Tcp6EndpointSnapshot{{listener6, web6}, true};
    source.udp6 = Udp6EndpointSnapshot{{Udp6(kAny6, 53)}, true};
    Refresh();
    EXPECT_EQ(Column(0),
              (std::vector<std::string>{"TCPv6", "TCP      0", "TCPv6      1", "UDPv6      2"}));
    EXPECT_EQ(monitor.LastRefresh().added, 3u);

    // A state change touches the row in place; the IPv4 row with the same port is another key.
    web6.dwState = kTcpStateEstablished;
    source.tcp6 = Tcp6EndpointSnapshot{{web6}, true};
    source.udp6 = Udp6EndpointSnapshot{{}, true};
    Refresh();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"TCP      0", "TCPv6      1"}));
    EXPECT_EQ(Cell(1, kStatusColumn), "HERGESTELLT");
    const RefreshFigures figures = monitor.LastRefresh();
    EXPECT_EQ(figures.removed, 2u);
    EXPECT_EQ(figures.stateChanges, 1u);
    EXPECT_EQ(figures.added, 0u);
}

TEST_F(Ipv6RowsTest, AFailedIpv6ReadLeavesItsRowsAsTheyWere) {
    source.tcp6 = Tcp6EndpointSnapshot{{Tcp6(kTcpStateListen, kAny6, 22, kAny6, 0)}, true};
    Refresh();
    // reset() makes the TCPv6 read fail, so its row stays.
    source.tcp6.reset();
    Refresh();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"TCPv6"}));
}

// With showIpv6 off, the refresh reads neither IPv6 table and removes both IPv6 rows.
// DeleteUdpRows then removes UDPv6 along with UDP, and DeleteIpv6Rows removes the TCPv6 row.
TEST_F(Ipv6RowsTest, TheSwitchLeavesTheTablesUnreadAndTakesTheRowsAway) {
    source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 22, kAny, 0)}, true};
    source.tcp6 = Tcp6EndpointSnapshot{{Tcp6(kTcpStateListen, kAny6, 22, kAny6, 0)}, true};
    source.udp6 = Udp6EndpointSnapshot{{Udp6(kAny6, 53)}, true};
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 3u);

    monitor.switches.showIpv6 = false;
    const int tcp6Reads = source.tcp6Reads;
    const int udp6Reads = source.udp6Reads;
    Refresh();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"TCP"}));
    EXPECT_EQ(monitor.LastRefresh().removed, 2u);
    EXPECT_EQ(source.tcp6Reads, tcp6Reads);
    EXPECT_EQ(source.udp6Reads, udp6Reads);

    // Switched on again, the rows come back as new ones.
    monitor.switches.showIpv6 = true;
    Refresh();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"TCP", "TCPv6      0", "UDPv6      1"}));

    // The UDP switch takes both families' UDP rows with it.
    monitor.DeleteUdpRows();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"TCP", "TCPv6      0"}));
    monitor.DeleteIpv6Rows();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"TCP"}));
}

// Local addresses show the machine name in both families. The remote any address shows the machine
// name, remote loopback shows localhost, and UDP rows show "*:*". The link-local peer keeps its
// zone text until an answer arrives.
TEST_F(Ipv6RowsTest, NamesFollowTheRulesOfTheIpv4Rows) {
    monitor.switches.byName = true;
    source.tcp6 = Tcp6EndpointSnapshot{
        {Tcp6(kTcpStateListen, kAny6, 80, kAny6, 0),
         Tcp6(kTcpStateEstablished, kLoopback6, 5432, kLoopback6, 40001),
         Tcp6(kTcpStateEstablished, kLinkLocal, 40002, kLinkLocalPeer, 80, 100, 2)},
        true};
    source.udp6 = Udp6EndpointSnapshot{{Udp6(kLanHost6, 53)}, true};
    Refresh();

    EXPECT_EQ(Column(kLocalAddressColumn),
              (std::vector<std::string>{"testhost", "testhost", "testhost", "testhost"}));
    EXPECT_EQ(Column(kRemoteAddressColumn),
              (std::vector<std::string>{"testhost", "localhost", "fe80::2%eth0", "*:*"}));
    EXPECT_EQ(Cell(2, kRemotePortColumn), "http");
    EXPECT_EQ(Cell(0, kLocalPortColumn), "http");
    EXPECT_EQ(Cell(3, kLocalPortColumn), "domain");
    // Only the remote address that is neither :: nor ::1 is looked up, with its zone.
    ASSERT_EQ(resolver.started6.size(), 1u);
    EXPECT_TRUE(resolver.started.empty());
    EXPECT_EQ(resolver.started6[0].second, (Ipv6Address{kLinkLocalPeer, 2}));
    EXPECT_EQ(monitor.PendingLookups(), 1u);

    // The IPv6 reply arrives through the same DrainLookupAnswers path as IPv4 replies and clears
    // the pending count.
    ASSERT_TRUE(resolver.Answer(resolver.started6[0].first, 0, "drucker.lan"));
    monitor.DrainLookupAnswers();
    EXPECT_EQ(Cell(2, kRemoteAddressColumn), "drucker.lan");
    EXPECT_EQ(monitor.PendingLookups(), 0u);

    // Names off: the numbers again, without a new lookup.
    monitor.switches.byName = false;
    monitor.NamesChanged = true;
    Refresh();
    EXPECT_EQ(Column(kRemoteAddressColumn),
              (std::vector<std::string>{"::", "::1", "fe80::2%eth0", "*:*"}));
    EXPECT_EQ(resolver.started6.size(), 1u);

    // A row that goes withdraws its lookup.
    const std::uint32_t handle = resolver.started6[0].first;
    // The row is removed through an empty snapshot that was read, and its handle is cancelled even
    // though the lookup was already answered.
    source.tcp6 = Tcp6EndpointSnapshot{{}, true};
    Refresh();
    EXPECT_EQ(resolver.cancelled, (std::vector<std::uint32_t>{handle}));
}

// Each row has its own local address and a port from 1 to 7, so the port sort can show every row
// across both families. IPv6 rows compare as numbers: the last groups 9, 0xa and 0x10 give 9 < 10
// < 16, whereas text order would put 10 first.
TEST_F(Ipv6RowsTest, AddressSortPutsIpv4FirstAndComparesIpv6AddressesAsNumbers) {
    source.tcp =
        TcpEndpointSnapshot{{Tcp(kTcpStateListen, AddressFromOctets(9, 0, 0, 1), 1, kAny, 0),
                             Tcp(kTcpStateListen, AddressFromOctets(10, 0, 0, 1), 2, kAny, 0)},
                            true};
    source.tcp6 = Tcp6EndpointSnapshot{
        {Tcp6(kTcpStateListen, V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0x10}), 3, kAny6, 0),
         Tcp6(kTcpStateListen, kLinkLocal, 4, kAny6, 0, 100, 2),
         Tcp6(kTcpStateListen, V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 9}), 5, kAny6, 0),
         Tcp6(kTcpStateListen, kLoopback6, 6, kAny6, 0),
         Tcp6(kTcpStateListen, V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0xa}), 7, kAny6, 0)},
        true};
    Refresh();
    FixedCollator collator;

    SortReportList(monitor.List(), SubItemOf(kLocalAddressColumn), false, collator);
    // IPv4 rows keep their text order (10.x before 9.x, as always); IPv6 rows follow by number.
    const std::vector<std::string> ascending = {
        "10.0.0.1", "9.0.0.1", "::1", "2001:db8::9", "2001:db8::a", "2001:db8::10", "fe80::1%eth0"};
    EXPECT_EQ(Column(kLocalAddressColumn), ascending);
    // Row 1 is IPv4 and row 2 is IPv6. The comparison puts IPv4 first when ascending and flips its
    // sign when the descending flag is set. Rows 3 and 5 differ only in the last group, 9 against
    // 0x10, so row 3 comes first.
    EXPECT_LT(ListViewCompare(monitor.List().Row(1), monitor.List().Row(2), 0, false, collator), 0);
    EXPECT_GT(ListViewCompare(monitor.List().Row(1), monitor.List().Row(2), 0, true, collator), 0);
    EXPECT_LT(ListViewCompare(monitor.List().Row(3), monitor.List().Row(5), 0, false, collator), 0);

    SortReportList(monitor.List(), SubItemOf(kLocalAddressColumn), true, collator);
    EXPECT_EQ(Column(kLocalAddressColumn),
              std::vector<std::string>(ascending.rbegin(), ascending.rend()));

    // Other columns mix the families: the ports sort as numbers across both.
    SortReportList(monitor.List(), SubItemOf(kLocalPortColumn), false, collator);
    EXPECT_EQ(Column(kLocalPortColumn),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

}  // namespace
}  // namespace konnexa
