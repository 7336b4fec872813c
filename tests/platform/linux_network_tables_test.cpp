/*
 * Tests the Linux readers of adapter, ARP, route and address tables and of the IP, ICMP, TCP and
 * UDP counters, in three ways. Fixture tests point LinuxNetworkTables and LinuxNetworkStatistics
 * at a folder tree shaped like /proc and /sys and compare every returned row or counter with fixed
 * values. Parser tests feed text or hand-built netlink datagrams straight to the free parsing
 * functions. System tests read the running kernel and send loopback datagrams to see the counters
 * grow. The table and IPv4 counter getters return 0 or an errno value, and the IPv6 getters return
 * a bool.
 */
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/temporary_folder.h"
#include "loopback_sockets.h"
#include "netlink_datagram.h"
#include "platform/endpoint_rows.h"
#include "platform/linux/linux_network_tables.h"
#include "platform/linux/netlink_addresses.h"
#include "platform/linux/proc_net_snmp.h"
#include "platform/linux/proc_net_tables.h"

namespace konnexa {
namespace {

// Root of the checked-in fixture tree, passed to the constructors so that every read resolves
// under it and not under the real /proc and /sys; the folder comes from the KONNEXA_FIXTURES_DIR
// build definition.
const std::string kFixtureRoot = std::string(KONNEXA_FIXTURES_DIR) + "/linux_tables";

// Builds the adapter name from the first dwDescrLen bytes of bDescr, so the buffer needs no
// terminator and bytes past the length are never compared.
std::string Description(const MibIfRow& row) {
    return {row.bDescr.begin(), row.bDescr.begin() + row.dwDescrLen};
}

// The expected values below are the contents of the fixture's proc/net/dev and sys/class/net files
// as the reader turns them into rows.
TEST(LinuxNetworkTablesFixture, AdaptersFromProcNetDevAndSys) {
    LinuxNetworkTables tables(kFixtureRoot);
    std::vector<MibIfRow> rows;
    // A zero return means success; errors come back as errno values, as the missing-folder test
    // shows.
    ASSERT_EQ(tables.GetIfTable(rows), 0u);
    // Broken lines, an adapter without /sys entry and one with a bad counter are skipped.
    ASSERT_EQ(rows.size(), 3u);

    const MibIfRow& lo = rows[0];
    EXPECT_EQ(Description(lo), "lo");
    EXPECT_EQ(lo.dwIndex, 1u);
    EXPECT_EQ(lo.dwType, 24u);
    EXPECT_EQ(lo.dwMtu, 65536u);
    EXPECT_EQ(lo.dwSpeed, 0u);
    EXPECT_EQ(lo.linkSpeed, 0u);      // no speed file: unknown
    EXPECT_EQ(lo.dwPhysAddrLen, 0u);  // the loopback adapter has no physical address
    EXPECT_EQ(lo.dwAdminStatus, 1u);
    EXPECT_EQ(lo.dwOperStatus, 1u);
    EXPECT_EQ(lo.dwInOctets, 230846491u);
    EXPECT_EQ(lo.dwInUcastPkts, 4251448u);
    EXPECT_EQ(lo.dwInDiscards, 9958u);
    EXPECT_EQ(lo.dwOutOctets, 230846491u);

    const MibIfRow& eth0 = rows[1];
    EXPECT_EQ(Description(eth0), "eth0");
    EXPECT_EQ(eth0.dwIndex, 2u);
    EXPECT_EQ(eth0.dwType, 6u);
    EXPECT_EQ(eth0.dwSpeed, 0xFFFFFFFFu);  // 10 Gbit/s saturates the 32-bit gauge
    // linkSpeed is 64 bits wide and in bit/s: a speed file of 10000 Mbit/s gives 10000 × 1,000,000
    // = 10,000,000,000, which the 32-bit dwSpeed cannot hold.
    EXPECT_EQ(eth0.linkSpeed, 10000000000u);
    EXPECT_EQ(eth0.dwPhysAddrLen, 6u);
    EXPECT_EQ(eth0.bPhysAddr, (std::array<std::uint8_t, 8>{0x02, 0xFC, 0, 0, 0, 1, 0, 0}));
    // The fixture's receive byte counter of 6,000,000,000 is past 32 bits, so the row keeps its
    // low 32 bits: 6,000,000,000 − 4,294,967,296 = 1,705,032,704.
    EXPECT_EQ(eth0.dwInOctets, static_cast<std::uint32_t>(6000000000u - 4294967296u));
    EXPECT_EQ(eth0.dwInUcastPkts, 1800u);
    EXPECT_EQ(eth0.dwInNUcastPkts, 38u);
    EXPECT_EQ(eth0.dwInErrors, 2u);
    EXPECT_EQ(eth0.dwInDiscards, 3u);
    EXPECT_EQ(eth0.dwInUnknownProtos, 7u);
    EXPECT_EQ(eth0.dwOutOctets, 90577u);
    EXPECT_EQ(eth0.dwOutUcastPkts, 1131u);
    EXPECT_EQ(eth0.dwOutErrors, 4u);
    EXPECT_EQ(eth0.dwOutDiscards, 5u);

    const MibIfRow& tun0 = rows[2];
    EXPECT_EQ(tun0.dwIndex, 4u);
    EXPECT_EQ(tun0.dwType, 1u);
    EXPECT_EQ(tun0.dwSpeed, 0xFFFFFFFFu);  // an absurd speed saturates too, never wraps
    EXPECT_EQ(tun0.linkSpeed, 0u);         // and is no speed the kernel can report
    EXPECT_EQ(tun0.dwPhysAddrLen, 0u);
    EXPECT_EQ(tun0.dwOutOctets, 20u);
}

// The speed file in Mbit/s, read in full: past the 32-bit gauge, and unknown (-1, the
// kernel's all-ones "unknown", unreadable) as 0.
TEST(LinuxNetworkTablesFixture, AdaptersHaveTheirFullLinkSpeed) {
    // Each case is the full text of one adapter's speed file and the linkSpeed it must produce,
    // the file value times 1,000,000; for example 4295 gives 4,295,000,000, just over 2^32, and
    // 4294967294 is the largest value in the table still taken as a speed.
    const struct {
        const char* speed;  // null: no speed file
        std::uint64_t linkSpeed;
    } cases[] = {
        {"10\n", 10000000u},
        {"1000\n", 1000000000u},
        {"4295\n", 4295000000u},
        {"10000\n", 10000000000u},
        {"400000\n", 400000000000u},
        {"4294967294\n", 4294967294000000u},
        {"4294967295\n", 0},
        {"-1\n", 0},
        {"0\n", 0},
        {"fast\n", 0},
        {nullptr, 0},
    };
    // A fresh folder per run, so every case gets its own eth<i> tree and no real adapter leaks in.
    const testing::TemporaryFolder root;
    // The parent folders are created first because an ofstream cannot create directories; the
    // stream is a temporary, so the text is flushed and the file closed at the end of the
    // statement.
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    // Two header lines as in a real /proc/net/dev, then one line per adapter with sixteen zero
    // counters, so only the speed differs between adapters.
    std::string dev = "Inter-|   Receive\n face |bytes\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "eth" + std::to_string(i);
        dev += "  " + name + ": 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
        const auto folder = root.Path() / "sys/class/net" / name;
        // Indices run 1, 2, 3… in case order, so with rows ordered by index rows[i] belongs to
        // cases[i], which the loop at the end relies on.
        write(folder / "ifindex", std::to_string(i + 1) + "\n");
        // A null speed leaves the file out, the "no file" case that must read as 0.
        if (cases[i].speed != nullptr) {
            write(folder / "speed", cases[i].speed);
        }
    }
    write(root.Path() / "proc/net/dev", dev);

    LinuxNetworkTables tables(root.Path().string());
    std::vector<MibIfRow> rows;
    ASSERT_EQ(tables.GetIfTable(rows), 0u);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The streamed text names the failing input, since all adapters otherwise look alike.
        EXPECT_EQ(rows[i].linkSpeed, cases[i].linkSpeed)
            << (cases[i].speed != nullptr ? cases[i].speed : "no file");
    }
}

TEST(LinuxNetworkTablesFixture, ArpCacheWithTypesFromTheFlags) {
    LinuxNetworkTables tables(kFixtureRoot);
    std::vector<MibIpNetRow> rows;
    // Four rows are expected from the fixture's ARP file; the published proxy entry checked at the
    // end is not among them.
    ASSERT_EQ(tables.GetIpNetTable(rows), 0u);
    ASSERT_EQ(rows.size(), 4u);
    // Sorted by interface, then address; a device without /sys entry has index 0.
    EXPECT_EQ(rows[0].dwAddr, AddressFromOctets(10, 9, 0, 1));
    EXPECT_EQ(rows[0].dwIndex, 0u);
    EXPECT_EQ(rows[1].dwAddr, AddressFromOctets(192, 0, 2, 1));
    EXPECT_EQ(rows[1].dwIndex, 2u);
    EXPECT_EQ(rows[1].dwType, kArpTypeDynamic);
    EXPECT_EQ(rows[1].dwPhysAddrLen, 6u);
    EXPECT_EQ(rows[1].bPhysAddr, (std::array<std::uint8_t, 8>{0x02, 0xFC, 0, 0, 0, 5, 0, 0}));
    EXPECT_EQ(rows[2].dwAddr, AddressFromOctets(192, 0, 2, 7));
    EXPECT_EQ(rows[2].dwType, kArpTypeInvalid);  // incomplete: no answer yet
    EXPECT_EQ(rows[2].dwPhysAddrLen, 0u);
    EXPECT_EQ(rows[3].dwAddr, AddressFromOctets(192, 0, 2, 9));
    EXPECT_EQ(rows[3].dwType, kArpTypeStatic);
    // 192.0.2.50 is published for proxy answers (flags 0xc): no cache entry, so no row.
    for (const MibIpNetRow& row : rows) {
        EXPECT_NE(row.dwAddr, AddressFromOctets(192, 0, 2, 50));
    }
}

TEST(LinuxNetworkTablesFixture, RoutesFromProcNetRoute) {
    LinuxNetworkTables tables(kFixtureRoot);
    std::vector<MibIpForwardRow> rows;
    ASSERT_EQ(tables.GetIpForwardTable(rows), 0u);
    ASSERT_EQ(rows.size(), 3u);
    // The default route has destination and mask 0 and a next hop, so it is typed indirect.
    EXPECT_EQ(rows[0].dwForwardDest, 0u);
    EXPECT_EQ(rows[0].dwForwardMask, 0u);
    EXPECT_EQ(rows[0].dwForwardNextHop, AddressFromOctets(192, 0, 2, 1));
    EXPECT_EQ(rows[0].dwForwardIfIndex, 2u);
    EXPECT_EQ(rows[0].dwForwardType, kRouteTypeIndirect);
    EXPECT_EQ(rows[0].dwForwardMetric1, 100u);
    EXPECT_EQ(rows[1].dwForwardDest, AddressFromOctets(10, 8, 0, 0));
    EXPECT_EQ(rows[1].dwForwardMask, AddressFromOctets(255, 255, 0, 0));
    EXPECT_EQ(rows[1].dwForwardIfIndex, 4u);
    EXPECT_EQ(rows[1].dwForwardMetric1, 50u);
    EXPECT_EQ(rows[2].dwForwardDest, AddressFromOctets(192, 0, 2, 0));
    EXPECT_EQ(rows[2].dwForwardMask, AddressFromOctets(255, 255, 255, 0));
    // A route with no gateway has next hop 0 and is typed direct.
    EXPECT_EQ(rows[2].dwForwardNextHop, 0u);
    EXPECT_EQ(rows[2].dwForwardType, kRouteTypeDirect);
}

TEST(LinuxNetworkTablesFixture, MissingFilesAreErrorsWithTheirErrno) {
    // The folder does not exist, so every file the readers open under it is missing.
    LinuxNetworkTables tables(kFixtureRoot + "/no-such-folder");
    // Each vector starts with one element, so the empty() checks below prove that a failing getter
    // clears its output and does not just leave it as it was.
    std::vector<MibIfRow> adapters(1);
    std::vector<MibIpNetRow> arp(1);
    std::vector<MibIpForwardRow> routes(1);
    // The errno of the failed open comes back as the uint32 result, here ENOENT.
    EXPECT_EQ(tables.GetIfTable(adapters), static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(tables.GetIpNetTable(arp), static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(tables.GetIpForwardTable(routes), static_cast<std::uint32_t>(ENOENT));
    EXPECT_TRUE(adapters.empty());
    EXPECT_TRUE(arp.empty());
    EXPECT_TRUE(routes.empty());

    LinuxNetworkStatistics statistics(kFixtureRoot + "/no-such-folder");
    MibIpStats ip{};
    EXPECT_EQ(statistics.GetIpStatistics(ip), static_cast<std::uint32_t>(ENOENT));
}

TEST(LinuxNetworkStatisticsFixture, CountersOfProcNetSnmp) {
    LinuxNetworkStatistics statistics(kFixtureRoot);
    MibIpStats ip{};
    ASSERT_EQ(statistics.GetIpStatistics(ip), 0u);
    // Each expected value is the one the fixture's /proc/net/snmp lists under the matching name.
    EXPECT_EQ(ip.dwForwarding, 2u);
    EXPECT_EQ(ip.dwInReceives, 4253264u);
    EXPECT_EQ(ip.dwInHdrErrors, 1u);
    EXPECT_EQ(ip.dwInDelivers, 4253260u);
    EXPECT_EQ(ip.dwOutNoRoutes, 7u);
    EXPECT_EQ(ip.dwReasmTimeout, 30u);
    EXPECT_EQ(ip.dwReasmReqds, 8u);
    EXPECT_EQ(ip.dwFragCreates, 13u);
    EXPECT_EQ(ip.dwRoutingDiscards, 0u);  // not kept by Linux

    MibIcmp icmp{};
    ASSERT_EQ(statistics.GetIcmpStatistics(icmp), 0u);
    EXPECT_EQ(icmp.icmpInStats.dwMsgs, 21u);
    EXPECT_EQ(icmp.icmpInStats.dwDestUnreachs, 3u);
    EXPECT_EQ(icmp.icmpInStats.dwAddrMaskReps, 13u);
    EXPECT_EQ(icmp.icmpOutStats.dwMsgs, 121u);
    EXPECT_EQ(icmp.icmpOutStats.dwErrors, 101u);
    EXPECT_EQ(icmp.icmpOutStats.dwDestUnreachs, 103u);
    EXPECT_EQ(icmp.icmpOutStats.dwAddrMaskReps, 113u);

    MibTcpStats tcp{};
    ASSERT_EQ(statistics.GetTcpStatistics(tcp), 0u);
    EXPECT_EQ(tcp.dwMaxConn, 0xFFFFFFFFu);  // -1: no fixed limit
    EXPECT_EQ(tcp.dwActiveOpens, 610636u);
    EXPECT_EQ(tcp.dwCurrEstab, 2u);
    // 2^33 + 1 = 8,589,934,593; its low 32 bits are 1.
    EXPECT_EQ(tcp.dwOutSegs, 1u);  // 2^33 + 1 shows its low 32 bits
    EXPECT_EQ(tcp.dwOutRsts, 100u);

    // The fixture's Udp group has one value too few: it is skipped and reads as zeros.
    MibUdpStats udp{};
    ASSERT_EQ(statistics.GetUdpStatistics(udp), 0u);
    EXPECT_EQ(udp, MibUdpStats{});
}

TEST(ParseProcNetSnmp, SkipsBrokenPairsAndKeepsTheOthers) {
    // Counters come in pairs of lines, a name line and a value line with the same prefix; trace:
    // the Udp pair is whole and kept, the Tcp pair has the non-number x and is dropped, Lonely has
    // no value line, and the Ip name line is followed by an Other line, so they do not pair.
    const auto counters = ParseProcNetSnmp(
        "Udp: InDatagrams NoPorts InErrors OutDatagrams\n"
        "Udp: 78 4 5 79\n"
        "Tcp: ActiveOpens PassiveOpens\n"
        "Tcp: 1 x\n"
        "Lonely: A B\n"
        "Ip: Forwarding\n"
        "Other: 1\n"
        "\n");
    // The text names four UDP counters; the fifth field of MibUdpStats has no counter there and
    // stays 0.
    EXPECT_EQ(UdpStatsOf(counters), (MibUdpStats{78, 4, 5, 79, 0}));
    EXPECT_EQ(TcpStatsOf(counters), MibTcpStats{});
    EXPECT_EQ(IpStatsOf(counters), MibIpStats{});
    // Only the Udp group survives, so the result holds exactly one entry.
    EXPECT_EQ(counters.size(), 1u);
    // Empty text gives no groups at all.
    EXPECT_TRUE(ParseProcNetSnmp("").empty());
}

TEST(ParseHardwareAddress, AcceptsOnlyColonSeparatedHexPairs) {
    std::array<std::uint8_t, 8> bytes{};
    std::uint32_t length = 0;
    // Upper- and lowercase hex digits are both accepted, as the mixed-case input shows.
    EXPECT_TRUE(ParseHardwareAddress("00:0c:29:3A:b4:f1", bytes, length));
    EXPECT_EQ(length, 6u);
    // Six pairs give length 6, and the two bytes past the length are 0.
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0x00, 0x0C, 0x29, 0x3A, 0xB4, 0xF1, 0, 0}));
    // Longer addresses keep their first eight bytes.
    EXPECT_TRUE(ParseHardwareAddress("1:2:3:4:5:6:7:8:9:a", bytes, length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(bytes[7], 8);
    // Each input breaks one rule: empty text, an empty pair, three digits, non-hex digits, and a
    // trailing colon.
    for (const char* bad : {"", "00::0c", "000:1", "zz:00", "00:0c:"}) {
        EXPECT_FALSE(ParseHardwareAddress(bad, bytes, length)) << bad;
        // A failed parse sets the length to 0, even though the call before left it at 8.
        EXPECT_EQ(length, 0u) << bad;
    }
}

using testing::Attributes;
using testing::Datagram;

// An interface address message of the dump.
void AddAddress(Datagram& datagram, std::uint8_t family, std::uint32_t index, std::uint8_t prefix,
                const Attributes& attributes) {
    // The header is zero-initialized, so flags and scope are 0 and only family, prefix length and
    // index vary between messages.
    ifaddrmsg info{};
    info.ifa_family = family;
    info.ifa_prefixlen = prefix;
    info.ifa_index = index;
    datagram.Add(RTM_NEWADDR, info, attributes);
}

// Four bytes in the order given, the layout of an IPv4 address attribute, which is in network byte
// order.
std::vector<std::uint8_t> Octets(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {a, b, c, d};
}

TEST(ParseAddressDatagram, ReadsIpv4AddressesAndStopsAtTheEnd) {
    Datagram datagram;
    // Loopback with prefix 8 and no broadcast attribute.
    AddAddress(datagram, AF_INET, 1, 8,
               {{IFA_ADDRESS, Octets(127, 0, 0, 1)}, {IFA_LOCAL, Octets(127, 0, 0, 1)}});
    AddAddress(datagram, AF_INET, 2, 24,
               {{IFA_ADDRESS, Octets(192, 0, 2, 10)},
                {IFA_LOCAL, Octets(192, 0, 2, 10)},
                {IFA_BROADCAST, Octets(192, 0, 2, 255)},
                {IFA_LABEL, {'e', 't', 'h', '0', 0}}});
    // A point-to-point address: its own address is the local one, not the peer.
    AddAddress(datagram, AF_INET, 3, 32,
               {{IFA_ADDRESS, Octets(10, 0, 0, 2)}, {IFA_LOCAL, Octets(10, 0, 0, 1)}});
    // An IPv6 address is not an IPv4 row and must not appear in the result.
    AddAddress(datagram, AF_INET6, 1, 128, {{IFA_ADDRESS, std::vector<std::uint8_t>(16, 0)}});
    AddAddress(datagram, AF_INET, 4, 24, {{IFA_LOCAL, {1, 2}}});  // too short: no address
    // The end-of-dump message whose 4-byte payload is a zero int; it makes the parser report Done
    // rather than More.
    datagram.Message(NLMSG_DONE, std::vector<std::uint8_t>(4, 0));

    std::vector<MibIpAddrRow> rows;
    int error = 0;
    // Of the five address messages, the IPv6 one and the one with a 2-byte address are left out,
    // so three rows remain.
    EXPECT_EQ(ParseAddressDatagram(datagram.Bytes(), rows, error), AddressDumpState::Done);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].dwAddr, AddressFromOctets(127, 0, 0, 1));
    // Prefix 8 becomes the mask 255.0.0.0.
    EXPECT_EQ(rows[0].dwMask, AddressFromOctets(255, 0, 0, 0));
    EXPECT_EQ(rows[0].dwIndex, 1u);
    // The loopback message carries no IFA_BROADCAST, and the row reads 0 here; the eth0 message
    // carries one, and its row reads 1.
    EXPECT_EQ(rows[0].dwBCastAddr, 0u);
    EXPECT_EQ(rows[1].dwAddr, AddressFromOctets(192, 0, 2, 10));
    EXPECT_EQ(rows[1].dwMask, AddressFromOctets(255, 255, 255, 0));
    EXPECT_EQ(rows[1].dwBCastAddr, 1u);
    EXPECT_EQ(rows[2].dwAddr, AddressFromOctets(10, 0, 0, 1));
    // Prefix 32 gives the all-ones mask 255.255.255.255.
    EXPECT_EQ(rows[2].dwMask, 0xFFFFFFFFu);
}

TEST(ParseAddressDatagram, ErrorsAndBrokenMessages) {
    std::vector<MibIpAddrRow> rows;
    int error = 0;
    Datagram more;
    AddAddress(more, AF_INET, 1, 8, {{IFA_LOCAL, Octets(127, 0, 0, 1)}});
    // Without an end-of-dump message the parser asks for another datagram, yet it has already
    // appended the row it read.
    EXPECT_EQ(ParseAddressDatagram(more.Bytes(), rows, error), AddressDumpState::More);
    EXPECT_EQ(rows.size(), 1u);

    Datagram failed;
    failed.Error(EPERM);
    // An error message ends the dump as Failed and hands its error code back through the out
    // parameter.
    EXPECT_EQ(ParseAddressDatagram(failed.Bytes(), rows, error), AddressDumpState::Failed);
    EXPECT_EQ(error, EPERM);

    Datagram cut;
    AddAddress(cut, AF_INET, 1, 8, {{IFA_LOCAL, Octets(127, 0, 0, 1)}});
    // Dropping 8 bytes leaves the message's own length field larger than the bytes that remain.
    cut.Raw().resize(cut.Raw().size() - 8);  // the message claims more than the datagram has
    // Reset first, so the EBADMSG checked below can only come from this call.
    error = 0;
    EXPECT_EQ(ParseAddressDatagram(cut.Bytes(), rows, error), AddressDumpState::Failed);
    EXPECT_EQ(error, EBADMSG);

    // Prefix 0 gives an empty mask, a prefix above 32 is held at all ones, and 12 gives the top
    // twelve bits, 0xFFF00000 = 255.240.0.0.
    EXPECT_EQ(MaskOfPrefix(0), 0u);
    EXPECT_EQ(MaskOfPrefix(33), 0xFFFFFFFFu);
    EXPECT_EQ(MaskOfPrefix(12), AddressFromOctets(255, 240, 0, 0));
}

// --- The running kernel ---

TEST(LinuxNetworkTablesSystem, TheLoopbackAdapterAndItsAddress) {
    // The default constructor reads the live /proc and /sys of this machine.
    LinuxNetworkTables tables;
    std::vector<MibIfRow> adapters;
    ASSERT_EQ(tables.GetIfTable(adapters), 0u);
    const auto lo = std::find_if(adapters.begin(), adapters.end(),
                                 [](const MibIfRow& row) { return Description(row) == "lo"; });
    ASSERT_NE(lo, adapters.end());
    EXPECT_EQ(lo->dwIndex, 1u);
    EXPECT_EQ(lo->dwType, 24u);
    EXPECT_EQ(lo->dwPhysAddrLen, 0u);
    // Adapters are expected in ascending index order, the order the speed test above depends on.
    EXPECT_TRUE(
        std::is_sorted(adapters.begin(), adapters.end(),
                       [](const MibIfRow& a, const MibIfRow& b) { return a.dwIndex < b.dwIndex; }));

    std::vector<MibIpAddrRow> addresses;
    ASSERT_EQ(tables.GetIpAddrTable(addresses), 0u);
    const auto loopback = std::find_if(
        addresses.begin(), addresses.end(),
        [](const MibIpAddrRow& row) { return row.dwAddr == AddressFromOctets(127, 0, 0, 1); });
    ASSERT_NE(loopback, addresses.end());
    EXPECT_EQ(loopback->dwMask, AddressFromOctets(255, 0, 0, 0));
    EXPECT_EQ(loopback->dwIndex, 1u);

    std::vector<MibIpNetRow> arp;
    // The ARP and route contents depend on the machine, so only success is required.
    EXPECT_EQ(tables.GetIpNetTable(arp), 0u);
    std::vector<MibIpForwardRow> routes;
    EXPECT_EQ(tables.GetIpForwardTable(routes), 0u);
}

TEST(LinuxNetworkStatisticsSystem, CountersMoveWithLoopbackTraffic) {
    LinuxNetworkStatistics statistics;
    LinuxNetworkTables tables;
    // Sent bytes of the adapter with index 1, the loopback one found above; 0 if it is absent,
    // which then fails the final check.
    const auto loOutOctets = [&tables] {
        std::vector<MibIfRow> adapters;
        EXPECT_EQ(tables.GetIfTable(adapters), 0u);
        for (const MibIfRow& row : adapters) {
            if (row.dwIndex == 1) {
                return row.dwOutOctets;
            }
        }
        return 0u;
    };
    MibUdpStats udpBefore{};
    MibIpStats ipBefore{};
    ASSERT_EQ(statistics.GetUdpStatistics(udpBefore), 0u);
    ASSERT_EQ(statistics.GetIpStatistics(ipBefore), 0u);
    const std::uint32_t octetsBefore = loOutOctets();

    // Twenty datagrams of 512 bytes each must add at least 20 × 512 = 10,240 octets to the
    // loopback adapter.
    constexpr int kDatagrams = 20;
    // The port comes from the bound socket, so the test needs no fixed free port.
    const OwnedFd receiver = testing::BindUdp(testing::kLoopback1);
    const testing::Endpoint to = testing::LocalEndpoint(receiver.Get());
    const OwnedFd sender(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(sender.Valid());
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = to.address;
    target.sin_port = static_cast<in_port_t>(to.port);
    // All zeros: only the size of the payload matters to the counters.
    const char payload[512] = {};
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_EQ(::sendto(sender.Get(), payload, sizeof payload, 0,
                           reinterpret_cast<const sockaddr*>(&target), sizeof target),
                  static_cast<ssize_t>(sizeof payload));
    }

    // The kernel counts a datagram as received when it is read.
    char buffer[sizeof payload];
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_EQ(::recv(receiver.Get(), buffer, sizeof buffer, 0),
                  static_cast<ssize_t>(sizeof payload));
    }

    MibUdpStats udpAfter{};
    MibIpStats ipAfter{};
    ASSERT_EQ(statistics.GetUdpStatistics(udpAfter), 0u);
    ASSERT_EQ(statistics.GetIpStatistics(ipAfter), 0u);
    // Other programs may add traffic; ours is at least there. Differences wrap like counters.
    EXPECT_GE(udpAfter.dwOutDatagrams - udpBefore.dwOutDatagrams, std::uint32_t{kDatagrams});
    EXPECT_GE(udpAfter.dwInDatagrams - udpBefore.dwInDatagrams, std::uint32_t{kDatagrams});
    EXPECT_GE(ipAfter.dwOutRequests - ipBefore.dwOutRequests, std::uint32_t{kDatagrams});
    // The product is computed in size_t and then narrowed to uint32 in braces, which compiles
    // because it is a constant that fits.
    EXPECT_GE(loOutOctets() - octetsBefore, std::uint32_t{kDatagrams * sizeof payload});
}

// The IPv6 counters of /proc/net/snmp6: one name and one number a line; a line with a name
// alone, a word, a negative number or a third field is skipped, and a value beyond 32 bits
// shows its low 32 bits.
TEST(LinuxNetworkStatisticsFixture, Ipv6CountersOfProcNetSnmp6) {
    // The IPv6 getters return true or false, not an errno value.
    LinuxNetworkStatistics statistics(kFixtureRoot);
    MibIpStats ip{};
    ASSERT_TRUE(statistics.GetIpv6Statistics(ip));
    MibIpStats expectedIp{};
    expectedIp.dwInReceives = 346455;
    expectedIp.dwInHdrErrors = 3;
    expectedIp.dwInAddrErrors = 4;
    expectedIp.dwForwDatagrams = 7;
    expectedIp.dwInUnknownProtos = 5;
    expectedIp.dwInDiscards = 6;
    expectedIp.dwInDelivers = 346400;
    expectedIp.dwOutRequests = 349007;
    expectedIp.dwOutDiscards = 8;
    expectedIp.dwOutNoRoutes = 9;
    expectedIp.dwReasmTimeout = 60;
    expectedIp.dwReasmReqds = 10;
    expectedIp.dwReasmOks = 11;
    expectedIp.dwReasmFails = 12;
    expectedIp.dwFragOks = 13;
    expectedIp.dwFragFails = 14;
    expectedIp.dwFragCreates = 15;
    // Fields with no snmp6 counter, such as dwForwarding, are expected to stay 0.
    EXPECT_EQ(ip, expectedIp);

    MibIcmp icmp{};
    ASSERT_TRUE(statistics.GetIcmpv6Statistics(icmp));
    const MibIcmpStats expectedIn{2, 1, 2, 16, 17, 0, 0, 18, 19, 0, 0, 0, 0};
    const MibIcmpStats expectedOut{11, 0, 22, 0, 0, 0, 25, 23, 24, 0, 0, 0, 0};
    EXPECT_EQ(icmp.icmpInStats, expectedIn);
    EXPECT_EQ(icmp.icmpOutStats, expectedOut);

    MibUdpStats udp{};
    ASSERT_TRUE(statistics.GetUdpv6Statistics(udp));
    EXPECT_EQ(udp, (MibUdpStats{26, 27, 0, 5, 0}));
}

TEST(ParseProcNetSnmp6, TakesNamesWithOneNumberAndSkipsEverythingElse) {
    struct Case {
        const char* text;
        Snmp6Counters expected;
    };
    // Each case pairs the text of an snmp6 file with the counters it must produce.
    const Case cases[] = {
        {"", {}},
        {"Ip6InReceives 5\nIp6OutRequests\t7\r\n", {{"Ip6InReceives", 5}, {"Ip6OutRequests", 7}}},
        {"Ip6InReceives\n12\nIp6InDelivers 3", {{"Ip6InDelivers", 3}}},
        {"Ip6InReceives 5 6\nUdp6InErrors -1\nUdp6NoPorts 0x10\nUdp6InDatagrams 9",
         {{"Udp6InDatagrams", 9}}},
        {"Ip6InReceives 99999999999999999999999\nIp6InReceives 4", {{"Ip6InReceives", 4}}},
        {"\n\n   \n\tIcmp6InMsgs   1   \n", {{"Icmp6InMsgs", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseProcNetSnmp6(c.text), c.expected);
    }
}

TEST(LinuxNetworkStatisticsFixture, AMissingSnmp6FileMeansNoIpv6Counters) {
    LinuxNetworkStatistics statistics(kFixtureRoot + "/no-such-folder");
    MibIpStats ip{};
    // The field is set to 1 first, so the check at the end shows that a failing getter does not
    // reset the record.
    ip.dwInReceives = 1;
    MibIcmp icmp{};
    MibUdpStats udp{};
    // A missing snmp6 file makes each IPv6 getter return false.
    EXPECT_FALSE(statistics.GetIpv6Statistics(ip));
    EXPECT_FALSE(statistics.GetIcmpv6Statistics(icmp));
    EXPECT_FALSE(statistics.GetUdpv6Statistics(udp));
    EXPECT_EQ(ip.dwInReceives, 1u) << "the record is left as it was";
}

// Datagrams over ::1 raise the running kernel's IPv6 counters: received packets and sent UDP
// datagrams never go down.
TEST(LinuxNetworkStatisticsKernel, Ipv6CountersGrowWithLoopbackTraffic) {
    LinuxNetworkStatistics statistics;
    MibIpStats ipBefore{};
    MibUdpStats udpBefore{};
    // A kernel without IPv6 has no snmp6 file, and the test then has nothing to measure.
    if (!statistics.GetIpv6Statistics(ipBefore)) {
        GTEST_SKIP() << "IPv6 is off in this kernel";
    }
    ASSERT_TRUE(statistics.GetUdpv6Statistics(udpBefore));
    const OwnedFd receiver(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(receiver.Valid());
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_addr = in6addr_loopback;
    // Binding ::1 with port 0 lets the kernel pick a free port; a network namespace without ::1
    // fails the bind.
    if (::bind(receiver.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        GTEST_SKIP() << "no ::1 in this network namespace";
    }
    socklen_t length = sizeof target;
    // Reads the bound address and port back into target, so target then addresses the receiver.
    ASSERT_EQ(::getsockname(receiver.Get(), reinterpret_cast<sockaddr*>(&target), &length), 0);
    const OwnedFd sender(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(sender.Valid());
    constexpr int kDatagrams = 20;
    const char payload[256] = {};
    char buffer[sizeof payload];
    // Each datagram is received right after it is sent, so at most one ever waits in the receive
    // queue.
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_EQ(::sendto(sender.Get(), payload, sizeof payload, 0,
                           reinterpret_cast<const sockaddr*>(&target), sizeof target),
                  static_cast<ssize_t>(sizeof payload));
        ASSERT_EQ(::recv(receiver.Get(), buffer, sizeof buffer, 0),
                  static_cast<ssize_t>(sizeof payload));
    }
    MibIpStats ipAfter{};
    MibUdpStats udpAfter{};
    ASSERT_TRUE(statistics.GetIpv6Statistics(ipAfter));
    ASSERT_TRUE(statistics.GetUdpv6Statistics(udpAfter));
    // Other programs may add traffic; ours is at least there. Differences wrap like counters.
    EXPECT_GE(ipAfter.dwInReceives - ipBefore.dwInReceives, std::uint32_t{kDatagrams});
    EXPECT_GE(ipAfter.dwOutRequests - ipBefore.dwOutRequests, std::uint32_t{kDatagrams});
    EXPECT_GE(udpAfter.dwInDatagrams - udpBefore.dwInDatagrams, std::uint32_t{kDatagrams});
    EXPECT_GE(udpAfter.dwOutDatagrams - udpBefore.dwOutDatagrams, std::uint32_t{kDatagrams});
}

}  // namespace
}  // namespace konnexa
