// The kernel's IPv6 neighbour, address and route tables: their netlink answers given as bytes,
// the loopback address of this machine, and a network namespace of the test's own with a
// link, addresses, routes and neighbours set up for it.
#include <gtest/gtest.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ipv6_literal.h"
#include "fakes/list_texts.h"
#include "monitor/report_list.h"
#include "netlink_datagram.h"
#include "platform/ipv6_address.h"
#include "platform/linux/linux_network_tables.h"
#include "platform/linux/netlink_ipv6_tables.h"
#include "tables/table_fillers.h"

namespace konnexa {
namespace {

// The address's sixteen bytes in order, used as a netlink attribute payload.
std::vector<std::uint8_t> Bytes(const Ipv6Bytes& address) {
    return {address.begin(), address.end()};
}

// Copies the value in host byte order, which is how netlink integer attributes carry it. For
// example, 1024 becomes four bytes that the parser reads back as metric 1024.
std::vector<std::uint8_t> Number(std::uint32_t value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

using testing::AttributeBytes;
using testing::Attributes;
using testing::Datagram;
using testing::ListTexts;
using testing::PlainColumns;
using testing::V6;

// An ndmsg header with only family, interface, state and flags set; every other field stays zero.
ndmsg Neighbour(std::uint8_t family, int index, std::uint16_t state, std::uint8_t flags = 0) {
    ndmsg header{};
    header.ndm_family = family;
    header.ndm_ifindex = index;
    header.ndm_state = state;
    header.ndm_flags = flags;
    return header;
}

// A route header whose family is always AF_INET6. A case that needs another family changes
// rtm_family afterwards, as the IPv4 route below does.
rtmsg Route(std::uint8_t length, std::uint8_t table, std::uint8_t type, std::uint32_t flags = 0) {
    rtmsg header{};
    header.rtm_family = AF_INET6;
    header.rtm_dst_len = length;
    header.rtm_table = table;
    header.rtm_type = type;
    header.rtm_flags = flags;
    return header;
}

// Six bytes, the physical address length the kept rows report. The rows' eight-byte arrays pad it
// with zeros.
const std::vector<std::uint8_t> kMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};

// Every Add appends one message to a single datagram. The parser must keep the seven usable
// neighbours in message order and return Done, because the datagram ends with Done().
TEST(ParseNeighbourDatagram, ReadsNeighboursAndSkipsWhatNamesNone) {
    Datagram datagram;
    // Builds an NDA_DST attribute from an address written as text.
    const auto dst = [](std::string_view text) {
        return std::pair<std::uint16_t, std::vector<std::uint8_t>>{NDA_DST, Bytes(V6(text))};
    };
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 2, NUD_REACHABLE),
                 {dst("fe80::1"), {NDA_LLADDR, kMac}});
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 2, NUD_PERMANENT),
                 {dst("2001:db8::1"), {NDA_LLADDR, kMac}});
    // A stale entry without NDA_LLADDR is kept, with a physical address length of 0.
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 3, NUD_STALE), {dst("2001:db8::2")});
    // Failed and incomplete entries keep no link-layer address, whatever the kernel sends.
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 3, NUD_FAILED),
                 {dst("2001:db8::3"), {NDA_LLADDR, kMac}});
    // INCOMPLETE together with NOARP still maps to incomplete, so only an entry whose state is
    // NOARP alone is skipped as a noarp entry.
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 3, NUD_INCOMPLETE | NUD_NOARP),
                 {dst("2001:db8::4"), {NDA_LLADDR, kMac}});
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 3, NUD_DELAY), {dst("2001:db8::5")});
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 3, NUD_PROBE), {dst("2001:db8::6")});
    // Skipped: "noarp" and state-less entries, proxy entries, other families, no or a short
    // address, other message types.
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 1, NUD_NOARP), {dst("ff02::1")});
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 1, NUD_NONE), {dst("2001:db8::7")});
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 1, NUD_PERMANENT, NTF_PROXY),
                 {dst("2001:db8::8")});
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET, 1, NUD_REACHABLE),
                 {{NDA_DST, {10, 0, 0, 1}}, {NDA_LLADDR, kMac}});
    // There is no NDA_DST, so nothing names the neighbour.
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 1, NUD_REACHABLE), {{NDA_LLADDR, kMac}});
    // A 15-byte NDA_DST is one byte short of an IPv6 address.
    datagram.Add(RTM_NEWNEIGH, Neighbour(AF_INET6, 1, NUD_REACHABLE),
                 {{NDA_DST, std::vector<std::uint8_t>(15, 1)}});
    // A neighbour body under a route message type is skipped by its type alone.
    datagram.Add(RTM_NEWROUTE, Neighbour(AF_INET6, 1, NUD_REACHABLE), {dst("2001:db8::9")});
    // This message is whole but too short for an ndmsg. Unlike a message cut off by the datagram's
    // end, it is skipped, and the parse still ends Done.
    datagram.Message(RTM_NEWNEIGH, {10});  // shorter than its header
    datagram.Done();

    std::vector<MibIpNetRow2> rows;
    int error = 0;
    ASSERT_EQ(ParseNeighbourDatagram(datagram.Bytes(), rows, error), AddressDumpState::Done);
    const struct {
        std::string_view address;
        std::uint32_t index;
        std::uint32_t state;
        std::uint32_t macLength;
    } expected[] = {
        {"fe80::1", 2, kNeighborReachable, 6},      {"2001:db8::1", 2, kNeighborPermanent, 6},
        {"2001:db8::2", 3, kNeighborStale, 0},      {"2001:db8::3", 3, kNeighborUnreachable, 0},
        {"2001:db8::4", 3, kNeighborIncomplete, 0}, {"2001:db8::5", 3, kNeighborDelay, 0},
        {"2001:db8::6", 3, kNeighborProbe, 0},
    };
    // Checking the size first keeps the loop from indexing past either array.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].address);
        EXPECT_EQ(rows[i].Address, V6(expected[i].address));
        EXPECT_EQ(rows[i].InterfaceIndex, expected[i].index);
        EXPECT_EQ(rows[i].State, expected[i].state);
        EXPECT_EQ(rows[i].PhysicalAddressLength, expected[i].macLength);
    }
    // The six MAC bytes fill the front of the eight-byte array, and the last two stay zero.
    EXPECT_EQ(rows[0].PhysicalAddress,
              (std::array<std::uint8_t, 8>{0x52, 0x54, 0, 0x12, 0x34, 0x56, 0, 0}));
    // The failed entry's physical address is left empty even though its message carried kMac.
    EXPECT_EQ(rows[3].PhysicalAddress, (std::array<std::uint8_t, 8>{}));
}

// This datagram has no done message, so the parse returns More, which asks for the next datagram
// of the dump.
TEST(ParseIpv6AddressDatagram, ReadsTheOwnAddressAndItsPrefixLength) {
    const auto address = [](std::uint8_t family, std::uint32_t index, std::uint8_t prefix) {
        ifaddrmsg header{};
        header.ifa_family = family;
        header.ifa_index = index;
        header.ifa_prefixlen = prefix;
        return header;
    };
    Datagram datagram;
    datagram.Add(RTM_NEWADDR, address(AF_INET6, 1, 128), {{IFA_ADDRESS, Bytes(V6("::1"))}});
    // A point-to-point address: its own address is the local one, not the peer.
    datagram.Add(RTM_NEWADDR, address(AF_INET6, 4, 64),
                 {{IFA_ADDRESS, Bytes(V6("2001:db8::2"))}, {IFA_LOCAL, Bytes(V6("2001:db8::1"))}});
    // A prefix length of 200 cannot hold for IPv6; the expected rows show it read as 128.
    datagram.Add(RTM_NEWADDR, address(AF_INET6, 2, 200), {{IFA_ADDRESS, Bytes(V6("fe80::1"))}});
    // An IPv4 address, a three-byte address and a message without any address are the three
    // messages left out.
    datagram.Add(RTM_NEWADDR, address(AF_INET, 1, 8), {{IFA_ADDRESS, {127, 0, 0, 1}}});
    datagram.Add(RTM_NEWADDR, address(AF_INET6, 1, 64), {{IFA_ADDRESS, {1, 2, 3}}});
    datagram.Add(RTM_NEWADDR, address(AF_INET6, 1, 64), {});

    std::vector<MibUnicastIpAddressRow> rows;
    int error = 0;
    EXPECT_EQ(ParseIpv6AddressDatagram(datagram.Bytes(), rows, error), AddressDumpState::More);
    // For the point-to-point address, IFA_LOCAL wins over IFA_ADDRESS, and the rows keep message
    // order.
    EXPECT_EQ(rows, (std::vector<MibUnicastIpAddressRow>{
                        {V6("::1"), 1, 128}, {V6("2001:db8::1"), 4, 64}, {V6("fe80::1"), 2, 128}}));
}

// Rows keep message order, and a multipath route gives one row per hop, each carrying the route's
// prefix.
TEST(ParseIpv6RouteDatagram, ReadsTheRoutesOfTheMainTable) {
    Datagram datagram;
    // A default route: prefix length 0 and no RTA_DST, so the destination reads as ::. The gateway
    // becomes the next hop and RTA_PRIORITY becomes metric 1024.
    datagram.Add(RTM_NEWROUTE, Route(0, RT_TABLE_MAIN, RTN_UNICAST),
                 {{RTA_GATEWAY, Bytes(V6("fe80::1"))},
                  {RTA_OIF, Number(2)},
                  {RTA_PRIORITY, Number(1024)},
                  {RTA_TABLE, Number(RT_TABLE_MAIN)}});
    // Without RTA_GATEWAY the next hop reads as ::.
    datagram.Add(
        RTM_NEWROUTE, Route(64, RT_TABLE_MAIN, RTN_UNICAST),
        {{RTA_DST, Bytes(V6("2001:db8::"))}, {RTA_OIF, Number(2)}, {RTA_PRIORITY, Number(256)}});
    // An unreachable route is kept; without RTA_PRIORITY its metric is 0.
    datagram.Add(RTM_NEWROUTE, Route(48, RT_TABLE_MAIN, RTN_UNREACHABLE),
                 {{RTA_DST, Bytes(V6("2001:db8:dead::"))}, {RTA_OIF, Number(1)}});
    // Two next hops: a row for each.
    rtnexthop first{};
    first.rtnh_ifindex = 2;
    rtnexthop second{};
    second.rtnh_ifindex = 3;
    std::vector<std::uint8_t> hops;
    // Each hop is an rtnexthop header followed by its own attributes, laid end to end in hops.
    for (auto [hop, gateway] : {std::pair{first, "fe80::a"}, std::pair{second, "fe80::b"}}) {
        const std::vector<std::uint8_t> attributes =
            AttributeBytes({{RTA_GATEWAY, Bytes(V6(gateway))}});
        // rtnh_len counts the header plus its attributes and is set on the loop's copy before that
        // copy goes into hops.
        hop.rtnh_len = static_cast<unsigned short>(sizeof hop + attributes.size());
        const std::size_t at = hops.size();
        hops.resize(at + sizeof hop);
        std::memcpy(hops.data() + at, &hop, sizeof hop);
        hops.insert(hops.end(), attributes.begin(), attributes.end());
    }
    // One trailing byte is too short for another rtnexthop. The parse still ends Done with just
    // the two hops, so the rest is dropped rather than failing the dump.
    hops.push_back(0xFF);  // a broken rest after the last hop
    datagram.Add(RTM_NEWROUTE, Route(32, RT_TABLE_MAIN, RTN_UNICAST),
                 {{RTA_DST, Bytes(V6("2001:db8:1::"))}, {RTA_MULTIPATH, hops}});
    // Left out: other tables (by header or attribute), cached clones, local and multicast
    // routes, other families.
    datagram.Add(RTM_NEWROUTE, Route(128, RT_TABLE_LOCAL, RTN_UNICAST),
                 {{RTA_DST, Bytes(V6("2001:db8::5"))}});
    // The header says RT_TABLE_UNSPEC, but RTA_TABLE says 1000, so the attribute decides and the
    // route is left out.
    datagram.Add(RTM_NEWROUTE, Route(64, RT_TABLE_UNSPEC, RTN_UNICAST),
                 {{RTA_DST, Bytes(V6("2001:db8:6::"))}, {RTA_TABLE, Number(1000)}});
    // RTM_F_CLONED marks a cached clone, which is left out even though it is in the main table.
    datagram.Add(RTM_NEWROUTE, Route(128, RT_TABLE_MAIN, RTN_UNICAST, RTM_F_CLONED),
                 {{RTA_DST, Bytes(V6("2001:db8::7"))}});
    datagram.Add(RTM_NEWROUTE, Route(128, RT_TABLE_MAIN, RTN_LOCAL), {{RTA_DST, Bytes(V6("::1"))}});
    datagram.Add(RTM_NEWROUTE, Route(8, RT_TABLE_MAIN, RTN_MULTICAST),
                 {{RTA_DST, Bytes(V6("ff00::"))}});
    rtmsg ipv4 = Route(8, RT_TABLE_MAIN, RTN_UNICAST);
    ipv4.rtm_family = AF_INET;
    datagram.Add(RTM_NEWROUTE, ipv4, {{RTA_DST, {10, 0, 0, 0}}});
    datagram.Done();

    std::vector<MibIpForwardRow2> rows;
    int error = 0;
    // Done, because the datagram ends with Done() after all these messages.
    ASSERT_EQ(ParseIpv6RouteDatagram(datagram.Bytes(), rows, error), AddressDumpState::Done);
    const struct {
        std::string_view prefix;
        std::uint32_t length;
        std::string_view nextHop;
        std::uint32_t index;
        std::uint32_t metric;
    } expected[] = {
        {"::", 0, "fe80::1", 2, 1024},         {"2001:db8::", 64, "::", 2, 256},
        {"2001:db8:dead::", 48, "::", 1, 0},   {"2001:db8:1::", 32, "fe80::a", 2, 0},
        {"2001:db8:1::", 32, "fe80::b", 3, 0},
    };
    // Checking the size first keeps the loop within both arrays.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].DestinationPrefix, V6(expected[i].prefix));
        EXPECT_EQ(rows[i].PrefixLength, expected[i].length);
        EXPECT_EQ(rows[i].NextHop, V6(expected[i].nextHop));
        EXPECT_EQ(rows[i].InterfaceIndex, expected[i].index);
        EXPECT_EQ(rows[i].Metric, expected[i].metric);
    }
}

// Both a netlink error message and a message cut off by the end of the datagram make each of the
// three parsers return Failed with the matching errno.
TEST(Ipv6TableDatagrams, ErrorsAndCutMessagesEndTheDump) {
    Datagram failed;
    failed.Error(EPERM);
    Datagram cut;
    cut.Add(RTM_NEWROUTE, Route(0, RT_TABLE_MAIN, RTN_UNICAST), {{RTA_OIF, Number(2)}});
    // Dropping the last six bytes leaves nlmsg_len larger than what remains, which the parsers
    // report as EBADMSG.
    cut.Raw().resize(cut.Raw().size() - 6);  // the message claims more than the datagram has
    const struct {
        const Datagram& datagram;
        int error;
    } cases[] = {{failed, EPERM}, {cut, EBADMSG}};
    for (const auto& c : cases) {
        std::vector<MibIpNetRow2> neighbours;
        std::vector<MibUnicastIpAddressRow> addresses;
        std::vector<MibIpForwardRow2> routes;
        int error = 0;
        EXPECT_EQ(ParseNeighbourDatagram(c.datagram.Bytes(), neighbours, error),
                  AddressDumpState::Failed);
        EXPECT_EQ(error, c.error);
        // error is reset before each parser, so a value left by the previous one cannot pass the
        // next check.
        error = 0;
        EXPECT_EQ(ParseIpv6AddressDatagram(c.datagram.Bytes(), addresses, error),
                  AddressDumpState::Failed);
        EXPECT_EQ(error, c.error);
        error = 0;
        EXPECT_EQ(ParseIpv6RouteDatagram(c.datagram.Bytes(), routes, error),
                  AddressDumpState::Failed);
        EXPECT_EQ(error, c.error);
        // No route row is kept from the cut message before the failure is reported.
        EXPECT_TRUE(routes.empty());
    }
}

// --- The running kernel ---

bool KernelHasIpv6() {
    // /proc/net/if_inet6 is present only while the kernel has IPv6 enabled, and the skips below
    // rest on it.
    return std::filesystem::exists("/proc/net/if_inet6");
}

TEST(LinuxIpv6TablesSystem, TheLoopbackAddressIsOnLo) {
    if (!KernelHasIpv6()) {
        GTEST_SKIP() << "the kernel runs without IPv6";
    }
    LinuxNetworkTables tables;
    std::vector<MibUnicastIpAddressRow> addresses;
    // A table read returns 0 on success.
    ASSERT_EQ(tables.GetIpv6AddrTable(addresses), 0u);
    const auto loopback =
        std::find_if(addresses.begin(), addresses.end(),
                     [](const MibUnicastIpAddressRow& row) { return IsIpv6Loopback(row.Address); });
    ASSERT_NE(loopback, addresses.end());
    EXPECT_EQ(loopback->OnLinkPrefixLength, 128u);
    EXPECT_EQ(loopback->InterfaceIndex, 1u);
    // The address rows come back sorted by address.
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end(),
                               [](const auto& a, const auto& b) { return a.Address < b.Address; }));
    std::vector<MibIpNetRow2> neighbours;
    EXPECT_EQ(tables.GetIpv6NetTable(neighbours), 0u);
    std::vector<MibIpForwardRow2> routes;
    EXPECT_EQ(tables.GetIpv6ForwardTable(routes), 0u);
    EXPECT_EQ(tables.ZoneName(1), "lo");
}

// What the pages show of a namespace with a pair of linked interfaces, v0 and v1: v0 has a
// global address, a route over a gateway and two neighbours.
struct NamespaceView {
    // Set once unshare succeeds. While it stays false, the test skips instead of failing.
    bool entered = false;
    // Empty unless setup or a table read failed; the test asserts that it is empty.
    std::string failure;
    std::vector<MibIpNetRow2> neighbours;
    std::vector<MibUnicastIpAddressRow> addresses;
    std::vector<MibIpForwardRow2> routes;
    // The index of v0, looked up inside the namespace where that name exists.
    std::uint32_t v0 = 0;
    // Each page is a list of rows, and each row is a list of column texts.
    std::vector<std::vector<std::string>> arpPage;
    std::vector<std::vector<std::string>> addressPage;
    std::vector<std::vector<std::string>> routePage;
};

// Runs on a thread of its own: the namespace it enters is that thread's alone, and the
// commands it starts inherit it.
void LookIntoNamespace(NamespaceView& view) {
    // If a network namespace cannot be made, entered stays false and the view is left empty.
    if (::unshare(CLONE_NEWNET) != 0) {
        return;
    }
    view.entered = true;
    // nodad adds the address without duplicate address detection, so it is usable at once. The
    // permanent neighbour and the reachable one give one static row and one dynamic row.
    const char* setup =
        "ip link set lo up && ip link add v0 type veth peer name v1 && ip link set v0 up && "
        "ip link set v1 up && ip -6 addr add 2001:db8:1::10/64 dev v0 nodad && "
        "ip -6 route add 2001:db8:2::/48 via 2001:db8:1::1 dev v0 metric 77 && "
        "ip -6 neigh add 2001:db8:1::1 lladdr 52:54:00:12:34:56 dev v0 nud permanent && "
        "ip -6 neigh add fe80::99 lladdr 52:54:00:12:34:57 dev v0 nud reachable";
    // std::system starts a shell from this thread, and that shell inherits the thread's namespace.
    if (std::system(setup) != 0) {
        view.failure = "the namespace could not be set up";
        return;
    }
    LinuxNetworkTables tables;
    if (tables.GetIpv6NetTable(view.neighbours) != 0 ||
        tables.GetIpv6AddrTable(view.addresses) != 0 ||
        tables.GetIpv6ForwardTable(view.routes) != 0) {
        view.failure = "a table could not be read";
        return;
    }
    view.v0 = if_nametoindex("v0");
    // The column counts match the pages checked below: four for neighbours, three for addresses,
    // five for routes.
    ReportList arp = ReportList(PlainColumns(4));
    ReportList addresses = ReportList(PlainColumns(3));
    ReportList routes = ReportList(PlainColumns(5));
    FillArpTable(arp, tables, true);
    FillAddressTable(addresses, tables, true);
    FillRouteTable(routes, tables, true);
    view.arpPage = ListTexts(arp);
    view.addressPage = ListTexts(addresses);
    view.routePage = ListTexts(routes);
    // The IPv4 cache and routes come from /proc/net, which shows the namespace of the process,
    // not of this thread: only the IPv6 rows of those pages are the namespace's.
    for (auto* page : {&view.arpPage, &view.routePage}) {
        // IPv4 texts hold no colon and IPv6 ones do, so rows whose first column lacks one are
        // dropped from the neighbour and route pages.
        std::erase_if(*page,
                      [](const auto& texts) { return texts[0].find(':') == std::string::npos; });
    }
}

// The view is filled on a thread that is joined at once, so only that thread enters the namespace
// and this thread's network stays as it was.
TEST(LinuxIpv6TablesSystem, APrivateNamespaceShowsItsNeighboursAddressesAndRoutes) {
    if (!KernelHasIpv6()) {
        GTEST_SKIP() << "the kernel runs without IPv6";
    }
    NamespaceView view;
    std::thread([&view] { LookIntoNamespace(view); }).join();
    if (!view.entered) {
        GTEST_SKIP() << "no network namespace of our own";
    }
    ASSERT_EQ(view.failure, "");
    const std::string v0 = std::to_string(view.v0);

    // Both neighbours sit on v0, and 2001:db8:1::1 sorts ahead of fe80::99.
    ASSERT_EQ(view.neighbours.size(), 2u);  // sorted by address on one interface
    EXPECT_EQ(view.neighbours[0].Address, V6("2001:db8:1::1"));
    EXPECT_EQ(view.neighbours[0].State, kNeighborPermanent);
    EXPECT_EQ(view.neighbours[0].InterfaceIndex, view.v0);
    EXPECT_EQ(view.neighbours[1].Address, V6("fe80::99"));
    EXPECT_EQ(view.neighbours[1].PhysicalAddressLength, 6u);
    // The link-local neighbour carries its zone as %v0. The permanent entry shows as statisch and
    // the reachable one as dynamisch.
    EXPECT_EQ(view.arpPage, (std::vector<std::vector<std::string>>{
                                {"2001:db8:1::1", "52-54-00-12-34-56", "statisch", v0},
                                {"fe80::99%v0", "52-54-00-12-34-57", "dynamisch", v0}}));

    // The namespace's IPv4 side has 127.0.0.1 alone; the IPv6 side ::1, the global address and
    // a link-local one on each link.
    const auto row = [&view](std::string_view address) {
        return std::find_if(view.addressPage.begin(), view.addressPage.end(),
                            [address](const auto& texts) { return texts[0] == address; });
    };
    // Each row(...) is asserted before it is dereferenced, since the end iterator cannot be
    // dereferenced.
    ASSERT_NE(row("127.0.0.1"), view.addressPage.end());
    ASSERT_NE(row("::1"), view.addressPage.end());
    EXPECT_EQ((*row("::1"))[1], "/128");
    ASSERT_NE(row("2001:db8:1::10"), view.addressPage.end());
    EXPECT_EQ(*row("2001:db8:1::10"), (std::vector<std::string>{"2001:db8:1::10", "/64", v0}));
    // IPv4 rows come first, so the page starts with 127.0.0.1.
    EXPECT_EQ(view.addressPage[0][0], "127.0.0.1");  // IPv4 rows first
    const int linkLocal = static_cast<int>(
        std::count_if(view.addressPage.begin(), view.addressPage.end(),
                      [](const auto& texts) { return texts[0].starts_with("fe80::"); }));
    EXPECT_EQ(linkLocal, 2);

    // The main table: the link's prefix, the route over the gateway and fe80::/64 on each
    // link; nothing of the local table (::1, the own address, multicast).
    std::vector<std::vector<std::string>> routes = view.routePage;
    // The fe80:: routes are dropped before the exact comparison and counted by difference below.
    std::erase_if(routes, [](const auto& texts) { return texts[0].starts_with("fe80::"); });
    // The prefix route carries the kernel's metric 256 and the route over the gateway the 77 set
    // up. Both show 2001:db8:1::10, the address on v0, in the fourth column.
    EXPECT_EQ(routes, (std::vector<std::vector<std::string>>{
                          {"2001:db8:1::", "/64", "::", "2001:db8:1::10", "256"},
                          {"2001:db8:2::", "/48", "2001:db8:1::1", "2001:db8:1::10", "77"}}));
    // Exactly two fe80:: routes remain, one for each end of the link.
    EXPECT_EQ(view.routePage.size() - routes.size(), 2u);
}

}  // namespace
}  // namespace konnexa
