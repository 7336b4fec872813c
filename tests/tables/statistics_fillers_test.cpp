/*
 * Checks the fillers that turn the platform's IP, TCP, UDP, ICMP and adapter counters into report
 * lists of two to five columns. A first fill appends one row per label, with the label as caption
 * and the counters as dot-grouped decimal text; later fills rewrite only the numbers. The fake
 * statistics and tables hand out a record and a result code for each counter set, and a nonzero
 * result makes the filler throw PlatformError and leave the list as it stood. The IPv6 tests show
 * that IPv6 columns are filled only when the list has them, the fill asks for them and the fake
 * keeps IPv6 counters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "platform/platform_error.h"
#include "tables/statistics_fillers.h"

namespace konnexa {
namespace {

using testing::FakeNetworkStatistics;
using testing::FakeNetworkTables;

// Builds count identical columns, all captioned "c"; the fillers depend only on how many there
// are, which decides whether IPv6 columns get filled.
std::vector<ReportColumn> Columns(int count) {
    return std::vector<ReportColumn>(static_cast<std::size_t>(count), ReportColumn{"c", 100});
}

// Reads one column across every row, column 0 being the caption, so a whole column can be compared
// with a vector in one check.
std::vector<std::string> Column(const ReportList& list, int column) {
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < list.Count(); ++index) {
        texts.emplace_back(list.Text(index, column));
    }
    return texts;
}

// Copies a label array into strings so it compares directly with Column's result.
template <std::size_t N>
std::vector<std::string> Labels(const std::array<std::string_view, N>& labels) {
    return {labels.begin(), labels.end()};
}

// Gives each of the eleven counters a distinct value, base plus 1 to 11, so a misplaced counter
// shows; two adapters at bases 0 and 1000 sum each counter to 1000 + 2 × its offset.
MibIfRow Adapter(std::uint32_t base) {
    MibIfRow row;
    row.dwInOctets = base + 1;
    row.dwInUcastPkts = base + 2;
    row.dwInNUcastPkts = base + 3;
    row.dwInDiscards = base + 4;
    row.dwInErrors = base + 5;
    row.dwInUnknownProtos = base + 6;
    row.dwOutOctets = base + 7;
    row.dwOutUcastPkts = base + 8;
    row.dwOutNUcastPkts = base + 9;
    row.dwOutDiscards = base + 10;
    row.dwOutErrors = base + 11;
    return row;
}

TEST(StatisticsFillers, FirstFillAppendsOneRowPerLabelWithItsCounter) {
    FakeNetworkStatistics statistics;
    MibIpStats& ip = statistics.ip.record;
    std::uint32_t value = 100;
    // Numbers the IPv4 members 100 to 122 in the order listed, so each expected text names its
    // source: 102 is dwInReceives, 113 is dwReasmTimeout, and 120 to 122 (dwNumIf, dwNumAddr,
    // dwNumRoutes) never reach the list.
    for (std::uint32_t* field :
         {&ip.dwForwarding,   &ip.dwDefaultTTL,    &ip.dwInReceives,      &ip.dwInHdrErrors,
          &ip.dwInAddrErrors, &ip.dwForwDatagrams, &ip.dwInUnknownProtos, &ip.dwInDiscards,
          &ip.dwInDelivers,   &ip.dwOutRequests,   &ip.dwRoutingDiscards, &ip.dwOutDiscards,
          &ip.dwOutNoRoutes,  &ip.dwReasmTimeout,  &ip.dwReasmReqds,      &ip.dwReasmOks,
          &ip.dwReasmFails,   &ip.dwFragOks,       &ip.dwFragFails,       &ip.dwFragCreates,
          &ip.dwNumIf,        &ip.dwNumAddr,       &ip.dwNumRoutes}) {
        *field = value++;
    }
    ReportList ipList(Columns(2));
    FillIpStatistics(ipList, statistics);
    // The captions are the labels in order, one row each: 17 rows drawn from the 23 members.
    EXPECT_EQ(Column(ipList, 0), Labels(IpStatLabels));
    // Forwarding, the TTL and the reassembly timeout (between "no route" and "reassembly
    // needed") are skipped.
    EXPECT_EQ(Column(ipList, 1), (std::vector<std::string>{"102", "103", "104", "105", "106", "107",
                                                           "108", "109", "110", "111", "112", "114",
                                                           "115", "116", "117", "118", "119"}));

    MibTcpStats& tcp = statistics.tcp.record;
    // In aggregate order only the fifth to twelfth members are shown, so 1 to 4 and 13 to 15 are
    // absent; 1234567 shows the dot grouping of thousands as "1.234.567".
    tcp = {1, 2, 3, 4, 1234567, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ReportList tcpList(Columns(2));
    FillTcpStatistics(tcpList, statistics);
    EXPECT_EQ(Column(tcpList, 0), Labels(TcpStatLabels));
    EXPECT_EQ(Column(tcpList, 1),
              (std::vector<std::string>{"1.234.567", "6", "7", "8", "9", "10", "11", "12"}));

    statistics.udp.record = {4000000000u, 2, 3, 4, 5};
    ReportList udpList(Columns(2));
    FillUdpStatistics(udpList, statistics);
    EXPECT_EQ(Column(udpList, 0), Labels(UdpStatLabels));
    EXPECT_EQ(Column(udpList, 1), (std::vector<std::string>{"4.000.000.000", "2", "3", "4"}));

    MibIcmp& icmp = statistics.icmp.record;
    icmp.icmpInStats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    icmp.icmpOutStats = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113};
    // Three columns: the caption, then the received and the sent counter of each of the 13 ICMP
    // kinds, row 0 taking the first member of each half and row 12 the last.
    ReportList icmpList(Columns(3));
    FillIcmpStatistics(icmpList, statistics);
    EXPECT_EQ(Column(icmpList, 0), Labels(IcmpStatLabels));
    EXPECT_EQ(Column(icmpList, 1)[0], "1");
    EXPECT_EQ(Column(icmpList, 1)[12], "13");
    EXPECT_EQ(Column(icmpList, 2)[0], "101");
    EXPECT_EQ(Column(icmpList, 2)[12], "113");
}

TEST(StatisticsFillers, LaterFillsRewriteOnlyTheNumbers) {
    FakeNetworkStatistics statistics;
    statistics.udp.record = {1, 2, 3, 4, 0};
    ReportList list(Columns(2));
    FillUdpStatistics(list, statistics);
    list.SetCaption(0, "geändert");  // a later fill leaves captions alone
    statistics.udp.record = {10, 20, 30, 40, 0};
    // The second fill finds the four rows already in place and rewrites only column 1, so the
    // count stays 4 and the edited caption survives.
    FillUdpStatistics(list, statistics);
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"geändert", "Keine Ports",
                                                         "Empfangsfehler", "Datagramme gesendet"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"10", "20", "30", "40"}));
}

TEST(StatisticsFillers, AFailedReadRaisesAndKeepsTheTexts) {
    FakeNetworkStatistics statistics;
    FakeNetworkTables tables;
    tables.ifTable.rows = {Adapter(0)};
    statistics.ip.record.dwInReceives = 5;
    ReportList ipList(Columns(2));
    ReportList intList(Columns(3));
    ReportList icmpList(Columns(3));
    ReportList tcpList(Columns(2));
    ReportList udpList(Columns(2));
    FillIpStatistics(ipList, statistics);
    // Both lists now hold texts from a successful read, which the failing reads below must keep.
    FillInterfaceStatistics(intList, tables);

    // Nonzero results make the reads fail; dwInReceives moves to 6 so that a rewrite, had one
    // happened, would show.
    statistics.ip.result = 13;
    statistics.ip.record.dwInReceives = 6;
    statistics.icmp.result = 5;
    statistics.tcp.result = 5;
    statistics.udp.result = 5;
    tables.ifTable.result = 12;
    EXPECT_THROW(FillIpStatistics(ipList, statistics), PlatformError);
    EXPECT_THROW(FillInterfaceStatistics(intList, tables), PlatformError);
    EXPECT_THROW(FillIcmpStatistics(icmpList, statistics), PlatformError);
    EXPECT_THROW(FillTcpStatistics(tcpList, statistics), PlatformError);
    EXPECT_THROW(FillUdpStatistics(udpList, statistics), PlatformError);
    // These are still the texts of the first fill: 5 received datagrams and the first adapter's
    // dwInOctets of 1.
    EXPECT_EQ(Column(ipList, 1)[0], "5");
    EXPECT_EQ(Column(intList, 1)[0], "1");
    // Lists whose first fill fails get no rows at all, not even captions.
    EXPECT_EQ(icmpList.Count() + tcpList.Count() + udpList.Count(), 0u);
}

// The IPv6 counters beside the IPv4 ones: IP and UDP one column, ICMP received and sent, each
// kind that ICMPv6 lacks left empty.
TEST(StatisticsFillersIpv6, TheIpv6ColumnsShowTheIpv6CountersBesideTheIpv4Ones) {
    FakeNetworkStatistics statistics;
    statistics.ip.record.dwInReceives = 1;
    statistics.ip.record.dwFragCreates = 2;
    statistics.ip6.record.dwInReceives = 1234567;
    statistics.ip6.record.dwForwDatagrams = 8;
    statistics.ip6.record.dwFragCreates = 9;
    statistics.udp.record = {1, 2, 3, 4, 0};
    statistics.udp6.record = {10, 20, 30, 40, 0};
    MibIcmp& icmp = statistics.icmp.record;
    icmp.icmpInStats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    icmp.icmpOutStats = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113};
    // An ICMPv6 record as the platform gives it: the kinds without a counterpart are 0.
    MibIcmp& icmp6 = statistics.icmp6.record;
    icmp6.icmpInStats = {21, 22, 23, 24, 25, 0, 27, 28, 29, 0, 0, 0, 0};
    icmp6.icmpOutStats = {31, 32, 33, 34, 35, 0, 37, 38, 39, 0, 0, 0, 0};

    // IP and UDP get three columns (caption, IPv4, IPv6); ICMP gets five: caption, IPv4 received
    // and sent, IPv6 received and sent.
    ReportList ipList(Columns(3));
    ReportList udpList(Columns(3));
    ReportList icmpList(Columns(5));
    FillIpStatistics(ipList, statistics, true);
    FillUdpStatistics(udpList, statistics, true);
    FillIcmpStatistics(icmpList, statistics, true);

    EXPECT_EQ(Column(ipList, 0), Labels(IpStatLabels));
    EXPECT_EQ(Column(ipList, 1)[0], "1");
    // Row 16 is the last IP row, dwFragCreates, and row 3 is dwForwDatagrams; the IPv6 column uses
    // the same rows as the IPv4 one.
    EXPECT_EQ(Column(ipList, 1)[16], "2");
    EXPECT_EQ(Column(ipList, 2)[0], "1.234.567");
    EXPECT_EQ(Column(ipList, 2)[3], "8");
    EXPECT_EQ(Column(ipList, 2)[16], "9");
    EXPECT_EQ(Column(udpList, 1), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(udpList, 2), (std::vector<std::string>{"10", "20", "30", "40"}));
    EXPECT_EQ(Column(icmpList, 0), Labels(IcmpStatLabels));
    EXPECT_EQ(Column(icmpList, 1)[12], "13");
    EXPECT_EQ(Column(icmpList, 2)[12], "113");
    // The members that hold 0 in this record, at positions 5 and 9 to 12, come out as empty cells
    // rather than "0", while the IPv4 columns show all 13.
    EXPECT_EQ(Column(icmpList, 3), (std::vector<std::string>{"21", "22", "23", "24", "25", "", "27",
                                                             "28", "29", "", "", "", ""}));
    EXPECT_EQ(Column(icmpList, 4), (std::vector<std::string>{"31", "32", "33", "34", "35", "", "37",
                                                             "38", "39", "", "", "", ""}));
}

// A machine without IPv6 counters (IPv6 off) leaves the IPv6 columns empty without an error,
// and so does a fill that is not to show them; the IPv4 counters go on as before. Counters
// that come back fill the columns again, and counters that go empty them.
TEST(StatisticsFillersIpv6, MissingIpv6CountersLeaveTheirColumnsEmptyWithoutAnError) {
    FakeNetworkStatistics statistics;
    statistics.ip.record.dwInReceives = 5;
    statistics.ip6.record.dwInReceives = 7;
    statistics.udp.record.dwInDatagrams = 5;
    statistics.udp6.record.dwInDatagrams = 7;
    statistics.icmp.record.icmpInStats.dwMsgs = 5;
    statistics.icmp6.record.icmpInStats.dwMsgs = 7;
    statistics.icmp6.record.icmpOutStats.dwMsgs = 8;
    ReportList ipList(Columns(3));
    ReportList udpList(Columns(3));
    ReportList icmpList(Columns(5));
    // Runs all three fillers with the same IPv6 request, so one call refills every list.
    const auto fill = [&](bool withIpv6) {
        FillIpStatistics(ipList, statistics, withIpv6);
        FillUdpStatistics(udpList, statistics, withIpv6);
        FillIcmpStatistics(icmpList, statistics, withIpv6);
    };
    // Gathers the first IPv6 cell of each list: IP, UDP, ICMPv6 received and ICMPv6 sent.
    const auto ipv6Texts = [&] {
        return std::vector<std::string>{Column(ipList, 2)[0], Column(udpList, 2)[0],
                                        Column(icmpList, 3)[0], Column(icmpList, 4)[0]};
    };
    const std::vector<std::string> empty(4, "");
    // What those cells show when IPv6 counters are read: 7 for IP, UDP and ICMPv6 received, 8 for
    // ICMPv6 sent.
    const std::vector<std::string> counted = {"7", "7", "7", "8"};

    // The fake stops keeping IPv6 counters; the fill must not throw, and the IPv6 cells stay empty
    // even on this first fill.
    statistics.SetIpv6Kept(false);
    EXPECT_NO_THROW(fill(true));
    EXPECT_EQ(ipv6Texts(), empty);
    EXPECT_EQ(Column(ipList, 1)[0], "5");
    EXPECT_EQ(Column(udpList, 1)[0], "5");
    EXPECT_EQ(Column(icmpList, 1)[0], "5");
    // The full label rows are still appended, so missing IPv6 counters do not cut the lists short.
    ASSERT_EQ(ipList.Count(), IpStatLabels.size());
    ASSERT_EQ(icmpList.Count(), IcmpStatLabels.size());

    statistics.SetIpv6Kept(true);
    fill(true);
    EXPECT_EQ(ipv6Texts(), counted);
    // Losing the counters again clears cells that the previous fill had written.
    statistics.SetIpv6Kept(false);
    fill(true);
    EXPECT_EQ(ipv6Texts(), empty);

    statistics.SetIpv6Kept(true);
    fill(true);
    // Reads taken so far with IPv6 kept and asked for; a fill without IPv6 must add none and must
    // still empty the IPv6 cells.
    const int reads = statistics.ip6.reads + statistics.udp6.reads + statistics.icmp6.reads;
    fill(false);
    EXPECT_EQ(ipv6Texts(), empty);
    EXPECT_EQ(statistics.ip6.reads + statistics.udp6.reads + statistics.icmp6.reads, reads)
        << "counters that are not shown are not read";
}

// Lists with the IPv4 columns alone show the IPv4 counters and read no IPv6 ones.
TEST(StatisticsFillersIpv6, ListsWithoutIpv6ColumnsShowTheIpv4CountersAlone) {
    FakeNetworkStatistics statistics;
    statistics.ip.record.dwInReceives = 5;
    ReportList ipList(Columns(2));
    ReportList udpList(Columns(2));
    ReportList icmpList(Columns(3));
    // IPv6 is asked for, but these lists lack the columns, so the fillers neither fill nor read
    // them.
    FillIpStatistics(ipList, statistics, true);
    FillUdpStatistics(udpList, statistics, true);
    FillIcmpStatistics(icmpList, statistics, true);
    EXPECT_EQ(Column(ipList, 1)[0], "5");
    // subItems holds the cells after the caption: one for IP and UDP, two for ICMP, so no IPv6
    // cell was added.
    EXPECT_EQ(ipList.Row(0).subItems.size(), 1u);
    EXPECT_EQ(udpList.Row(0).subItems.size(), 1u);
    EXPECT_EQ(icmpList.Row(0).subItems.size(), 2u);
    EXPECT_EQ(statistics.ip6.reads + statistics.udp6.reads + statistics.icmp6.reads, 0);
}

TEST(FillInterfaceStatistics, SumsEveryAdapterIn64Bits) {
    FakeNetworkTables tables;
    tables.ifTable.rows = {Adapter(0), Adapter(1000)};
    // Each value alone fits 32 bits, but their sum, 8000000000, does not, so the total has to be
    // added in 64 bits.
    tables.ifTable.rows[0].dwInOctets = 4000000000u;
    tables.ifTable.rows[1].dwInOctets = 4000000000u;
    ReportList list(Columns(3));
    FillInterfaceStatistics(list, tables);
    EXPECT_EQ(Column(list, 0), Labels(InterfaceStatLabels));
    // On the received side the two adapters add to 1000 + 2 × offset, offset 2 giving 1004 up to 6
    // giving 1012; column 2 does the same for the sent offsets 7 to 11, giving 1014 to 1022.
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"8.000.000.000", "1.004", "1.006", "1.008",
                                                         "1.010", "1.012"}));
    // The unknown-protocol row has no sent counter, so its column-2 cell stays empty.
    EXPECT_EQ(Column(list, 2),
              (std::vector<std::string>{"1.014", "1.016", "1.018", "1.020", "1.022", ""}));

    // A later fill leaves the empty "sent" cell of the unknown-protocol row alone.
    list.SetSubItem(5, 1, "x");
    // SetSubItem index 1 names column 2, since subitems follow the caption; dropping the second
    // adapter leaves Adapter(0) alone, so row 1's received unicast count falls to 2.
    tables.ifTable.rows.pop_back();
    FillInterfaceStatistics(list, tables);
    EXPECT_EQ(Column(list, 1)[1], "2");
    EXPECT_EQ(Column(list, 2)[5], "x");

    // An empty adapter table changes nothing.
    tables.ifTable.rows.clear();
    FillInterfaceStatistics(list, tables);
    // The previous numbers, 2 here, stay in place.
    EXPECT_EQ(Column(list, 1)[1], "2");
    ReportList untouched(Columns(3));
    FillInterfaceStatistics(untouched, tables);
    // An empty table on a fresh list appends nothing, not even the labels.
    EXPECT_EQ(untouched.Count(), 0u);
}

}  // namespace
}  // namespace konnexa
