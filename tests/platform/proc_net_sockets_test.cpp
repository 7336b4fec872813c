/*
 * Tests the reading of the kernel's TCP and UDP socket tables under a chosen root directory.
 * ReadProcNetSockets reads fixture copies of /proc/net/tcp, udp, tcp6 and udp6 and returns
 * KernelSocket records. Those hold the IPv4 lines followed by the IPv4 endpoints found in the IPv6
 * tables. ParseProcNetSockets and ParseProcNet6Sockets are checked line by line against broken
 * input. LinuxEndpointSource, with netlink turned off, is checked for turning the tables into
 * sorted rows whose owner pids come from a made-up /proc/<pid>/fd tree of socket links. Temporary
 * roots change the bindv6only setting and which tables exist.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loopback_sockets.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/proc_net_sockets.h"

namespace konnexa {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Paths below this directory mirror a system root, such as proc/net/tcp, so it can be passed as
// the root to read from.
const std::string kFixtureRoot = std::string(KONNEXA_FIXTURES_DIR) + "/linux_endpoints";

const std::uint32_t kAny = 0;
const std::uint32_t kLocal = AddressFromOctets(127, 0, 0, 1);
const std::uint32_t kSecond = AddressFromOctets(127, 0, 0, 2);
const std::uint32_t kFar = AddressFromOctets(127, 1, 2, 3);
const std::uint32_t kFifth = AddressFromOctets(127, 0, 0, 5);

// Ports go through PortField so they compare equal to the parsed fields. KernelSocket takes the
// inode before the state, so the argument order differs from the field order.
KernelSocket Socket(std::uint32_t localAddr, std::uint16_t localPort, std::uint32_t remoteAddr,
                    std::uint16_t remotePort, std::uint8_t linuxState, std::uint64_t inode) {
    return {localAddr, PortField(localPort), remoteAddr, PortField(remotePort), inode, linuxState};
}

TEST(ReadProcNetSockets, ReadsEveryWellFormedLineOfTheTcpTable) {
    const auto sockets = ReadProcNetSockets(kFixtureRoot, InetProtocol::Tcp);
    ASSERT_TRUE(sockets.has_value());
    // The thirteen IPv4 lines come first, in file order, including the one in state 0x0D that
    // LinuxEndpointSource drops later; sockets in TIME_WAIT show inode 0.
    const std::vector<KernelSocket> expected = {
        Socket(kAny, 2222, kAny, 0, 0x0A, 38415),
        Socket(kLocal, 8080, kAny, 0, 0x0A, 38414),
        Socket(kSecond, 40000, kLocal, 8080, 0x01, 38416),
        Socket(kLocal, 51156, kLocal, 8080, 0x06, 0),
        Socket(kLocal, 51166, kLocal, 8080, 0x05, 0),
        Socket(kLocal, 8080, kLocal, 51166, 0x08, 38421),
        Socket(kLocal, 8080, kSecond, 40000, 0x01, 38417),
        Socket(kLocal, 8080, kFar, 54321, 0x03, 0),
        Socket(kFar, 54322, kLocal, 8080, 0x02, 38430),
        Socket(kFar, 54323, kLocal, 8080, 0x04, 38431),
        Socket(kLocal, 8080, kFar, 54324, 0x09, 38432),
        Socket(kFar, 54325, kLocal, 8080, 0x0B, 38433),
        Socket(kLocal, 22, kLocal, 54326, 0x0D, 38434),
        // From tcp6: a listener on :: that takes IPv4, and a connection it accepted from
        // 127.0.0.2, once established and once in TIME_WAIT. Sockets of ::1, a request socket
        // with no address at all and a listener on :: beside the one on 0.0.0.0 of port 2222
        // (which must be IPv6-only) are no IPv4 endpoints.
        Socket(kAny, 8081, kAny, 0, 0x0A, 48500),
        Socket(kLocal, 8081, kSecond, 40016, 0x01, 48501),
        Socket(kLocal, 8081, kSecond, 40017, 0x06, 0),
    };
    // The whole vector is compared, so the order of records is checked as well as their contents.
    EXPECT_EQ(*sockets, expected);
}

TEST(ReadProcNetSockets, ReadsEveryWellFormedLineOfTheUdpTable) {
    const auto sockets = ReadProcNetSockets(kFixtureRoot, InetProtocol::Udp);
    ASSERT_TRUE(sockets.has_value());
    // Three records come from udp and two from udp6.
    const std::vector<KernelSocket> expected = {
        Socket(kAny, 68, kAny, 0, 0x07, 38423),
        Socket(kLocal, 5353, kAny, 0, 0x07, 38422),
        Socket(kFifth, 39283, kLocal, 5353, 0x01, 38424),
        // From udp6: bound to :: (taking IPv4), and connected through mapped addresses; the
        // one on :: beside 0.0.0.0 of port 68 is left out.
        Socket(kAny, 5354, kAny, 0, 0x07, 48510),
        Socket(kLocal, 5355, kFifth, 39285, 0x01, 48511),
    };
    EXPECT_EQ(*sockets, expected);
}

TEST(ReadProcNetSockets, WhereSocketsOnColonColonAreIpv6OnlyOnlyMappedAddressesCount) {
    const testing::TempDir root;
    // With bindv6only set to 1, sockets bound to :: are IPv6-only, so the tcp6 listener on 8081
    // and the udp6 socket on 5354 drop out.
    fs::create_directories(fs::path(root.Path()) / "proc/sys/net/ipv6");
    fs::copy(kFixtureRoot + "/proc/net", fs::path(root.Path()) / "proc/net");
    std::ofstream(fs::path(root.Path()) / "proc/sys/net/ipv6/bindv6only") << "1\n";

    const auto tcp = ReadProcNetSockets(root.Path(), InetProtocol::Tcp);
    ASSERT_TRUE(tcp.has_value());
    // 13 IPv4 records plus the two mapped connections on 8081; index 13 is the first of those two.
    ASSERT_EQ(tcp->size(), 15u);
    EXPECT_EQ(tcp->at(13), Socket(kLocal, 8081, kSecond, 40016, 0x01, 48501));
    const auto udp = ReadProcNetSockets(root.Path(), InetProtocol::Udp);
    ASSERT_TRUE(udp.has_value());
    // Three IPv4 records plus the connected udp6 socket, which comes last.
    ASSERT_EQ(udp->size(), 4u);
    EXPECT_EQ(udp->back(), Socket(kLocal, 5355, kFifth, 39285, 0x01, 48511));
}

// Only tcp is copied, with no tcp6 and no sysctl file, and the read still succeeds with just the
// 13 IPv4 records.
TEST(ReadProcNetSockets, WithoutIpv6TablesTheIpv4TablesAreAll) {
    const testing::TempDir root;
    fs::create_directories(fs::path(root.Path()) / "proc/net");
    fs::copy_file(kFixtureRoot + "/proc/net/tcp", fs::path(root.Path()) / "proc/net/tcp");
    const auto tcp = ReadProcNetSockets(root.Path(), InetProtocol::Tcp);
    ASSERT_TRUE(tcp.has_value());
    EXPECT_EQ(tcp->size(), 13u);
}

TEST(ReadProcNetSockets, MissingFileIsNoTable) {
    // A missing table is no value at all, unlike an empty table.
    EXPECT_FALSE(ReadProcNetSockets(kFixtureRoot + "/absent", InetProtocol::Tcp).has_value());
    EXPECT_FALSE(ReadProcNetSockets(kFixtureRoot + "/absent", InetProtocol::Udp).has_value());
}

TEST(ParseProcNetSockets, SkipsLinesThatDoNotParse) {
    const std::string good =
        "   1: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0"
        "        0 38414 1 0000000000000000 100 0 0 10 0\n";
    // The broken lines cover empty text, the header line, too few columns, a non-hex digit, a
    // three-digit port, a missing colon, a signed or three-digit state, a signed, exponent or
    // overflowing inode, a bad slot number, a slot without its colon, an embedded NUL and binary
    // junk.
    const std::vector<std::string> broken = {
        "",
        "\n\n\n",
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n",
        "   1: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0\n",
        "   1: 0100007F:1F90 00000000:0000 0A\n",
        "   1: 0100007G:1F90 00000000:0000 0A 0:0 0:0 0 0 0 38414\n",
        "   1: 0100007F:1F9 00000000:0000 0A 0:0 0:0 0 0 0 38414\n",
        "   1: 0100007F1F90 00000000:0000 0A 0:0 0:0 0 0 0 38414\n",
        "   1: 0100007F:1F90 00000000:0000 -A 0:0 0:0 0 0 0 38414\n",
        "   1: 0100007F:1F90 00000000:0000 100 0:0 0:0 0 0 0 38414\n",
        "   1: 0100007F:1F90 00000000:0000 0A 0:0 0:0 0 0 0 -5\n",
        "   1: 0100007F:1F90 00000000:0000 0A 0:0 0:0 0 0 0 1e3\n",
        "   1: 0100007F:1F90 00000000:0000 0A 0:0 0:0 0 0 0 184467440737095516160\n",
        "   x: 0100007F:1F90 00000000:0000 0A 0:0 0:0 0 0 0 38414\n",
        "   1 0100007F:1F90 00000000:0000 0A 0:0 0:0 0 0 0 38414\n",
        "   1: 0100007F:1F90\0 00000000:0000 0A 0:0 0:0 0 0 0 38414\n"s,
        "\xff\xfe garbage \x01\x02 that is long enough to have ten columns a b c d e f g h\n",
    };
    for (const std::string& text : broken) {
        EXPECT_TRUE(ParseProcNetSockets(text).empty()) << text;
        // A broken line costs only itself.
        EXPECT_EQ(ParseProcNetSockets(good + text + good).size(), 2u) << text;
    }
}

TEST(ParseProcNet6Sockets, ReadsAddressesWordByWordAndSkipsLinesThatDoNotParse) {
    const std::string good =
        "   0: 0000000000000000FFFF00000100007F:1F91 00000000000000000000000001000000:0016 01 "
        "00000000:00000000 00:00000000 00000000     0        0 48501 1 0 20 4 30 10 -1\n";
    const auto sockets = ParseProcNet6Sockets(good);
    ASSERT_EQ(sockets.size(), 1u);
    const std::array<std::uint8_t, 16> mapped = {0, 0, 0,    0,    0,   0, 0, 0,
                                                 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    const std::array<std::uint8_t, 16> loopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(sockets[0].localAddr, mapped);
    EXPECT_EQ(sockets[0].localPort, PortField(8081));
    EXPECT_EQ(sockets[0].remoteAddr, loopback6);
    EXPECT_EQ(sockets[0].remotePort, PortField(22));
    EXPECT_EQ(sockets[0].linuxState, 0x01);
    EXPECT_EQ(sockets[0].inode, 48501u);

    // The broken lines have an address of IPv4 width, an address one digit short, a sign inside an
    // address, and too few columns.
    const std::vector<std::string> broken = {
        "   0: 0100007F:1F91 0100007F:0016 01 0:0 0:0 0 0 0 48501\n",
        "   0: 0000000000000000FFFF00000100007:1F91 0000000000000000FFFF00000100007F:0016 01 "
        "0:0 0:0 0 0 0 48501\n",
        "   0: 0000000000000000FFFF0000-100007F:1F91 0000000000000000FFFF00000100007F:0016 01 "
        "0:0 0:0 0 0 0 48501\n",
        "   0: 0000000000000000FFFF00000100007F:1F91 0000000000000000FFFF00000100007F:0016 01\n",
    };
    for (const std::string& text : broken) {
        EXPECT_EQ(ParseProcNet6Sockets(good + text + good).size(), 2u) << text;
    }
}

// A root with the fixture tables and a made-up /proc of two processes.
class FixtureRoot {
public:
    // Each link names a socket inode the way /proc fd links do: pid 42 holds 38414 and 48500, the
    // listeners on 8080 and 8081; pid 43 holds 38416, 38422 and 48511.
    FixtureRoot() {
        fs::create_directories(Proc() / "net");
        fs::copy_file(kFixtureRoot + "/proc/net/tcp", Proc() / "net/tcp");
        fs::copy_file(kFixtureRoot + "/proc/net/udp", Proc() / "net/udp");
        fs::copy_file(kFixtureRoot + "/proc/net/tcp6", Proc() / "net/tcp6");
        fs::copy_file(kFixtureRoot + "/proc/net/udp6", Proc() / "net/udp6");
        Link(42, 3, "socket:[38414]");
        Link(42, 4, "socket:[48500]");
        Link(43, 7, "socket:[48511]");
        Link(43, 5, "socket:[38416]");
        Link(43, 6, "socket:[38422]");
    }

    std::string Path() const { return dir_.Path(); }

private:
    fs::path Proc() const { return fs::path(dir_.Path()) / "proc"; }

    void Link(int pid, int fd, const std::string& target) {
        const fs::path fdDir = Proc() / std::to_string(pid) / "fd";
        fs::create_directories(fdDir);
        // The link targets are only text and never exist as files; the reader looks at the link
        // text alone.
        fs::create_symlink(target, fdDir / std::to_string(fd));
    }

    testing::TempDir dir_;
};

TEST(LinuxEndpointSource, ReadsTheProcFilesWhenToldToWithSortedRowsAndOwners) {
    const FixtureRoot root;
    LinuxEndpointSourceOptions options;
    options.rootDir = root.Path();
    // Turning netlink off forces the read through the proc tables under rootDir.
    options.useNetlink = false;
    LinuxEndpointSource source(options);

    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    // Owner pids count as known because the fd tree under proc was found.
    EXPECT_TRUE(tcp->OwnerPidsKnown);
    const auto row = [](std::uint32_t state, std::uint32_t localAddr, std::uint16_t localPort,
                        std::uint32_t remoteAddr, std::uint16_t remotePort, std::uint32_t pid) {
        return TcpEndpointRow{
            state, localAddr, PortField(localPort), remoteAddr, PortField(remotePort), pid};
    };
    // The line in a state without a MIB number (0x0D) is left out. The IPv4 endpoints of IPv6
    // sockets take their places in the order like all others.
    const std::vector<TcpEndpointRow> expected = {
        row(kTcpStateListen, kAny, 2222, kAny, 0, 0),
        row(kTcpStateListen, kAny, 8081, kAny, 0, 42),
        row(kTcpStateListen, kLocal, 8080, kAny, 0, 42),
        row(kTcpStateCloseWait, kLocal, 8080, kLocal, 51166, 0),
        row(kTcpStateEstablished, kLocal, 8080, kSecond, 40000, 0),
        row(kTcpStateSynRcvd, kLocal, 8080, kFar, 54321, 0),
        row(kTcpStateLastAck, kLocal, 8080, kFar, 54324, 0),
        row(kTcpStateEstablished, kLocal, 8081, kSecond, 40016, 0),
        row(kTcpStateTimeWait, kLocal, 8081, kSecond, 40017, 0),
        row(kTcpStateTimeWait, kLocal, 51156, kLocal, 8080, 0),
        row(kTcpStateFinWait2, kLocal, 51166, kLocal, 8080, 0),
        row(kTcpStateEstablished, kSecond, 40000, kLocal, 8080, 43),
        row(kTcpStateSynSent, kFar, 54322, kLocal, 8080, 0),
        row(kTcpStateFinWait1, kFar, 54323, kLocal, 8080, 0),
        row(kTcpStateClosing, kFar, 54325, kLocal, 8080, 0),
    };
    // WithoutIdentities strips the socket identities so only the table contents and their order
    // are compared. Rows are ordered by local address, local port, remote address and remote port,
    // and pid 0 means no link names the inode, as for port 2222.
    EXPECT_EQ(testing::WithoutIdentities(tcp->rows), expected);
    // Without the netlink dump a socket is known by its inode; TIME_WAIT has none.
    const auto identityOf = [&tcp](std::uint16_t localPort, std::uint16_t remotePort) {
        for (const TcpEndpointRow& listed : tcp->rows) {
            if (listed.dwLocalPort == PortField(localPort) &&
                listed.dwRemotePort == PortField(remotePort)) {
                return listed.socketId;
            }
        }
        // All ones means no row matched, which keeps it apart from the 0 of a socket without an
        // inode.
        return ~std::uint64_t{0};
    };
    EXPECT_EQ(identityOf(8080, 0), 38414u);
    EXPECT_EQ(identityOf(8080, 51166), 38421u);
    // The TIME_WAIT line has inode 0, so its row's identity is 0.
    EXPECT_EQ(identityOf(51156, 8080), 0u);

    const auto udp = source.ReadUdpEndpoints();
    ASSERT_TRUE(udp.has_value());
    // UDP rows hold address, port and pid; 5353 and 5355 belong to pid 43 through inodes 38422 and
    // 48511, and 5354's inode has no link.
    const std::vector<UdpEndpointRow> expectedUdp = {
        {kAny, PortField(68), 0},      {kAny, PortField(5354), 0},    {kLocal, PortField(5353), 43},
        {kLocal, PortField(5355), 43}, {kFifth, PortField(39283), 0},
    };
    EXPECT_EQ(udp->rows, expectedUdp);
}

TEST(LinuxEndpointSource, FailsTheReadWhenNoTableCanBeRead) {
    // An empty root has none of the tables, so both reads fail rather than return empty lists.
    const testing::TempDir emptyRoot;
    LinuxEndpointSourceOptions options;
    options.rootDir = emptyRoot.Path();
    options.useNetlink = false;
    LinuxEndpointSource source(options);
    EXPECT_FALSE(source.ReadTcpEndpoints().has_value());
    EXPECT_FALSE(source.ReadUdpEndpoints().has_value());
}

}  // namespace
}  // namespace konnexa
