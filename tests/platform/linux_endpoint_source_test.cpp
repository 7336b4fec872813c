/*
 * Tests LinuxEndpointSource, which lists the machine's IPv4 TCP and UDP endpoints with their
 * owning pids, read through netlink socket diagnostics or through /proc files. The parameterised
 * tests run once for each way. Each test opens its own loopback sockets and reads snapshots again
 * and again until its own rows appear exactly once, because /proc reads race with other programs'
 * sockets. It then compares the rows field by field and checks that rows are sorted by address
 * order value and port. Other tests cover dual-stack and IPv6-only sockets, ownership passing to a
 * child or grandchild, TIME_WAIT, agreement between the two ways, and reads that skip the owner
 * walk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "loopback_sockets.h"
#include "platform/linux/linux_endpoint_source.h"

namespace konnexa {
namespace {

using testing::ChildChannels;
using testing::ChildProcess;
using testing::ConnectedPair;
using testing::ConnectTo;
using testing::kLoopback1;
using testing::kLoopback2;
using testing::kLoopback3;
using testing::ListenTcp;
using testing::LocalEndpoint;
using testing::WaitUntil;

using testing::kThisProcess;

// The rows with the four key fields of key (its state and pid are not compared).
std::vector<TcpEndpointRow> RowsLike(const TcpEndpointSnapshot& snapshot,
                                     const TcpEndpointRow& key) {
    std::vector<TcpEndpointRow> found;
    std::copy_if(snapshot.rows.begin(), snapshot.rows.end(), std::back_inserter(found),
                 [&key](const TcpEndpointRow& row) {
                     // Only addresses and ports are compared, in raw field form. A key built with
                     // pid 0, or with a state the socket has since left, still finds its row.
                     return row.dwLocalAddr == key.dwLocalAddr &&
                            row.dwLocalPort == key.dwLocalPort &&
                            row.dwRemoteAddr == key.dwRemoteAddr &&
                            row.dwRemotePort == key.dwRemotePort;
                 });
    return testing::WithoutIdentities(std::move(found));
}

// The rows like key in a fresh read, read again for up to 5 s until there is exactly one: a
// /proc read taken while other programs' sockets change may list a row twice.
std::vector<TcpEndpointRow> ListedOnce(LinuxEndpointSource& source, const TcpEndpointRow& key) {
    std::vector<TcpEndpointRow> found;
    // A failed read counts as no rows. On timeout, found keeps the matches of the last read, which
    // may be none or two, so the caller must check the size.
    WaitUntil(
        [&] {
            const auto tcp = source.ReadTcpEndpoints();
            found = tcp ? RowsLike(*tcp, key) : std::vector<TcpEndpointRow>{};
            return tcp.has_value() && found.size() == 1;
        },
        std::chrono::seconds(5));
    return found;
}

TcpEndpointRow ListenerRow(int listenerFd) {
    const testing::Endpoint local = LocalEndpoint(listenerFd);
    // The fields are state, local address, local port, remote address, remote port and pid. A
    // listener has no remote end, and its pid is left 0 for WithPid to fill in.
    return {kTcpStateListen, local.address, local.port, 0, 0, 0};
}

TcpEndpointRow WithPid(TcpEndpointRow row, std::uint32_t pid) {
    // The row is taken by value, so the caller's row is left unchanged.
    row.dwOwningPid = pid;
    return row;
}

template <typename Row, typename Key>
bool SortedBy(const std::vector<Row>& rows, Key key) {
    // The comparison is strictly less on the key, so equal keys in a row still count as sorted.
    return std::is_sorted(rows.begin(), rows.end(),
                          [&key](const Row& a, const Row& b) { return key(a) < key(b); });
}

// Tuples compare field by field, from local address to remote port. The converted values make the
// order numeric: port 80 is stored as 0x5000 and port 256 as 0x0001, so raw fields would put 256
// first.
auto TcpOrder(const TcpEndpointRow& row) {
    return std::tuple(AddressOrderValue(row.dwLocalAddr), PortNumber(row.dwLocalPort),
                      AddressOrderValue(row.dwRemoteAddr), PortNumber(row.dwRemotePort));
}

auto UdpOrder(const UdpEndpointRow& row) {
    return std::pair(AddressOrderValue(row.dwLocalAddr), PortNumber(row.dwLocalPort));
}

// The sockets of the tests below: a listener with an established connection on 127.0.0.1, a
// connection from 127.0.0.2 to a listener on 127.0.0.3, and a UDP socket.
class LoopbackSockets {
public:
    // Members are built in declaration order, not in this list's order. The declarations below put
    // each listener before the pair that connects to it; reordering them would connect before
    // anything listens.
    LoopbackSockets()
        : listener(ListenTcp(kLoopback1)),
          pair(ConnectTo(listener.Get())),
          farListener(ListenTcp(kLoopback3)),
          farPair(ConnectTo(farListener.Get(), kLoopback2)),
          udp(testing::BindUdp(kLoopback1)) {}

    // All six rows carry this process's pid because the test process owns every socket. Each
    // established pair gives a client row and a server row.
    std::vector<TcpEndpointRow> ExpectedTcpRows() const {
        return {
            WithPid(ListenerRow(listener.Get()), kThisProcess),
            WithPid(testing::ClientRow(pair, kTcpStateEstablished), kThisProcess),
            WithPid(testing::ServerRow(pair, kTcpStateEstablished), kThisProcess),
            WithPid(ListenerRow(farListener.Get()), kThisProcess),
            WithPid(testing::ClientRow(farPair, kTcpStateEstablished), kThisProcess),
            WithPid(testing::ServerRow(farPair, kTcpStateEstablished), kThisProcess),
        };
    }

    // These rows are sorted with TcpOrder, the order a snapshot's rows are checked for.
    std::vector<TcpEndpointRow> SortedExpectedTcpRows() const {
        std::vector<TcpEndpointRow> rows = ExpectedTcpRows();
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return TcpOrder(a) < TcpOrder(b); });
        return rows;
    }

    UdpEndpointRow ExpectedUdpRow() const {
        const testing::Endpoint local = LocalEndpoint(udp.Get());
        // A UDP row has only the local address, the local port and the pid.
        return {local.address, local.port, kThisProcess};
    }

    // This test's rows of a snapshot, in the snapshot's order.
    std::vector<TcpEndpointRow> OwnRows(const TcpEndpointSnapshot& snapshot) const {
        // Matches are collected for each expected row, so a missing or repeated row changes the
        // result. Sorting by TcpOrder lets the result be compared directly with
        // SortedExpectedTcpRows.
        std::vector<TcpEndpointRow> own;
        for (const TcpEndpointRow& expected : ExpectedTcpRows()) {
            const auto found = RowsLike(snapshot, expected);
            own.insert(own.end(), found.begin(), found.end());
        }
        std::sort(own.begin(), own.end(),
                  [](const auto& a, const auto& b) { return TcpOrder(a) < TcpOrder(b); });
        return own;
    }

    // The OwnedFd members keep the sockets open for the object's whole life, so their rows stay in
    // the tables.
    OwnedFd listener;
    ConnectedPair pair;
    OwnedFd farListener;
    ConnectedPair farPair;
    OwnedFd udp;
};

class LinuxEndpointSourceTest : public ::testing::TestWithParam<bool> {
protected:
    // The test parameter chooses between netlink (true) and the /proc files (false).
    LinuxEndpointSourceOptions Options() const {
        LinuxEndpointSourceOptions options;
        options.useNetlink = GetParam();
        return options;
    }
};

TEST_P(LinuxEndpointSourceTest, ListsLoopbackSocketsWithStatesAddressesAndOwner) {
    const LoopbackSockets sockets;
    LinuxEndpointSource source(Options());

    // The /proc table is made piece by piece while other programs' sockets change; a few reads
    // give this test's rows whole.
    std::optional<TcpEndpointSnapshot> tcp;
    // This returns true only when every expected row appears exactly once and matches in state and
    // pid as well.
    const auto ownTcpRowsListed = [&] {
        tcp = source.ReadTcpEndpoints();
        if (!tcp.has_value()) {
            return false;
        }
        const auto rows = sockets.ExpectedTcpRows();
        return std::all_of(rows.begin(), rows.end(), [&](const TcpEndpointRow& expected) {
            const auto found = RowsLike(*tcp, expected);
            return found.size() == 1 && found.front() == expected;
        });
    };
    // The wait's result is not checked here. The assertions below report whichever row is still
    // wrong after the last read.
    WaitUntil(ownTcpRowsListed, std::chrono::seconds(5));
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->OwnerPidsKnown);
    for (const TcpEndpointRow& expected : sockets.ExpectedTcpRows()) {
        const auto found = RowsLike(*tcp, expected);
        // The failure message shows the expected row as dotted addresses and numeric ports.
        ASSERT_EQ(found.size(), 1u)
            << FormatIPv4(expected.dwLocalAddr) << ':' << PortNumber(expected.dwLocalPort) << " -> "
            << FormatIPv4(expected.dwRemoteAddr) << ':' << PortNumber(expected.dwRemotePort);
        EXPECT_EQ(found.front(), expected);
    }
    // The whole snapshot must be sorted, including other programs' rows.
    EXPECT_TRUE(SortedBy(tcp->rows, TcpOrder));

    std::optional<UdpEndpointSnapshot> udp;
    const auto ownUdpRowListed = [&] {
        udp = source.ReadUdpEndpoints();
        return udp.has_value() &&
               std::count(udp->rows.begin(), udp->rows.end(), sockets.ExpectedUdpRow()) == 1;
    };
    WaitUntil(ownUdpRowListed, std::chrono::seconds(5));
    ASSERT_TRUE(udp.has_value());
    EXPECT_TRUE(udp->OwnerPidsKnown);
    EXPECT_EQ(std::count(udp->rows.begin(), udp->rows.end(), sockets.ExpectedUdpRow()), 1);
    EXPECT_TRUE(SortedBy(udp->rows, UdpOrder));
}

// Sockets of the IPv6 family that also take IPv4 (the default of many servers): the listener
// on :: shows as one on 0.0.0.0, and the IPv4 connection it accepted as an IPv4 connection,
// each with its owner. Sockets of IPv6 alone are no rows.
TEST_P(LinuxEndpointSourceTest, IpEndpointsOfDualStackSocketsAreIpv4Rows) {
    // The false argument here, against true in the IPv6-only test below, gives a listener on ::
    // that also takes IPv4.
    const OwnedFd listener = testing::ListenTcp6("::", false);
    const ConnectedPair pair = ConnectTo(listener.Get());
    const OwnedFd udp = testing::BindUdp6("::", false);
    const OwnedFd loopback6 = testing::ListenTcp6("::1", false);
    const OwnedFd udpLoopback6 = testing::BindUdp6("::1", false);
    const std::uint32_t listenerPort = LocalEndpoint(listener.Get()).port;
    LinuxEndpointSource source(Options());

    const std::vector<TcpEndpointRow> expected = {
        {kTcpStateListen, 0, listenerPort, 0, 0, kThisProcess},
        WithPid(testing::ServerRow(pair, kTcpStateEstablished), kThisProcess),
        WithPid(testing::ClientRow(pair, kTcpStateEstablished), kThisProcess),
    };
    ASSERT_EQ(expected[1].dwLocalAddr, kLoopback1);
    ASSERT_EQ(expected[1].dwLocalPort, listenerPort);
    // The /proc table is made piece by piece while other programs' sockets change; a few reads
    // give this test's rows whole.
    std::optional<TcpEndpointSnapshot> tcp;
    const auto ownRowsListed = [&] {
        tcp = source.ReadTcpEndpoints();
        return tcp.has_value() &&
               std::all_of(expected.begin(), expected.end(), [&](const TcpEndpointRow& row) {
                   const auto found = RowsLike(*tcp, row);
                   return found.size() == 1 && found.front() == row;
               });
    };
    // Unlike the test above, this one also expects the wait itself to succeed within 5 s.
    EXPECT_TRUE(WaitUntil(ownRowsListed, std::chrono::seconds(5)));
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(SortedBy(tcp->rows, TcpOrder));
    const std::uint32_t loopback6Port = LocalEndpoint(loopback6.Get()).port;
    // No row with the ::1 listener's port may carry this process's pid. The ports compare in field
    // form because both come from LocalEndpoint.
    for (const TcpEndpointRow& row : tcp->rows) {
        EXPECT_FALSE(row.dwLocalPort == loopback6Port && row.dwOwningPid == kThisProcess)
            << "the listener on ::1 is no IPv4 endpoint";
    }

    // UDP is read only once, with no retries.
    const auto udpRows = source.ReadUdpEndpoints();
    ASSERT_TRUE(udpRows.has_value());
    const UdpEndpointRow udpRow{0, LocalEndpoint(udp.Get()).port, kThisProcess};
    EXPECT_EQ(std::count(udpRows->rows.begin(), udpRows->rows.end(), udpRow), 1);
    // The ::1 UDP socket would show as address 0 if it were listed, so a count of 0 shows it is
    // left out.
    const UdpEndpointRow udpLoopback6Row{0, LocalEndpoint(udpLoopback6.Get()).port, kThisProcess};
    EXPECT_EQ(std::count(udpRows->rows.begin(), udpRows->rows.end(), udpLoopback6Row), 0);
    EXPECT_TRUE(SortedBy(udpRows->rows, UdpOrder));
}

// Only the socket-diagnostics dump tells which sockets on :: are IPv6-only.
TEST(LinuxEndpointSource, AnIpv6OnlyListenerOnColonColonIsNoRow) {
    // The true argument makes the listener IPv6-only. This test runs only with the default
    // options, not with each way.
    const OwnedFd listener = testing::ListenTcp6("::", true);
    const std::uint32_t port = LocalEndpoint(listener.Get()).port;
    LinuxEndpointSource source;
    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    // The state of the key is not compared, so any row on this port with no remote end would count
    // as a failure.
    EXPECT_TRUE(RowsLike(*tcp, {kTcpStateListen, 0, port, 0, 0, 0}).empty());
}

TEST_P(LinuxEndpointSourceTest, SocketOfAChildProcessCarriesTheChildsPid) {
    LinuxEndpointSource source(Options());
    // The first read happens before the child starts, so a later read must find the owner of a
    // socket that is new since then.
    ASSERT_TRUE(source.ReadTcpEndpoints().has_value());  // owners known before the child

    ChildProcess child([](ChildChannels channels) {
        // Release keeps the listener open for the rest of the child's life, and the reported port
        // tells the test which row to look for.
        const int listener = ListenTcp(kLoopback1).Release();
        testing::ReportValue(channels.reportFd, LocalEndpoint(listener).port);
    });
    const std::uint32_t port = child.ReadValue();

    const auto found = ListedOnce(source, {kTcpStateListen, kLoopback1, port, 0, 0, 0});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().dwOwningPid, static_cast<std::uint32_t>(child.Pid()));
}

TEST_P(LinuxEndpointSourceTest, SocketPassesToTheProcessThatOutlivesItsOwner) {
    LinuxEndpointSource source(Options());
    // The child opens a listener, starts a grandchild that inherits it, and ends.
    ChildProcess child([](ChildChannels channels) {
        const int listener = ListenTcp(kLoopback1).Release();
        testing::ReportValue(channels.reportFd, LocalEndpoint(listener).port);
        // The child waits here until the test has checked that the child owns the listener.
        testing::WaitForSignal(channels.commandFd);
        // The grandchild inherits the listener's descriptor. Once the child exits, the grandchild
        // is the only process that holds the socket.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // The grandchild stays alive until released, so it still owns the socket when the test
            // reads again.
            testing::WaitForRelease(channels.commandFd);
            ::_exit(0);
        }
        testing::ReportValue(channels.reportFd, static_cast<std::uint32_t>(grandchild));
        ::_exit(0);
    });
    const std::uint32_t port = child.ReadValue();
    const TcpEndpointRow key{kTcpStateListen, kLoopback1, port, 0, 0, 0};
    auto found = ListedOnce(source, key);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().dwOwningPid, static_cast<std::uint32_t>(child.Pid()));

    // The order matters: signal the child, read the grandchild's pid, then wait for the child to
    // exit. Only after that does the grandchild alone hold the listener.
    child.Signal();
    const std::uint32_t grandchild = child.ReadValue();
    child.WaitForExit();

    // The same key must now name the grandchild as owner, so owners must be found again after the
    // child exits.
    found = ListedOnce(source, key);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().dwOwningPid, grandchild);
}

TEST_P(LinuxEndpointSourceTest, TimeWaitSocketHasNoOwner) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    ConnectedPair pair = ConnectTo(listener.Get());
    // The key is taken before closing, with state TIME_WAIT and pid 0 from ClientRow, so it
    // matches the row the client side leaves behind.
    const TcpEndpointRow key = testing::ClientRow(pair, kTcpStateTimeWait);
    // The side that closes first keeps the connection in TIME_WAIT.
    pair.client.Reset();
    pair.server.Reset();

    LinuxEndpointSource source(Options());
    std::optional<TcpEndpointRow> timeWait;
    // The first read that shows the connection in TIME_WAIT is kept. Reads that still show an
    // earlier state are ignored.
    EXPECT_TRUE(WaitUntil([&] {
        const auto tcp = source.ReadTcpEndpoints();
        const auto found = tcp ? RowsLike(*tcp, key) : std::vector<TcpEndpointRow>{};
        if (found.size() == 1 && found.front().dwState == kTcpStateTimeWait) {
            timeWait = found.front();
        }
        return timeWait.has_value();
    }));
    ASSERT_TRUE(timeWait.has_value());
    // Equality includes the pid, so a TIME_WAIT row must carry pid 0.
    EXPECT_EQ(*timeWait, key);  // pid 0
}

// Each TEST_P above runs twice, named Netlink for the parameter true and ProcFiles for false.
INSTANTIATE_TEST_SUITE_P(NetlinkAndProc, LinuxEndpointSourceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Netlink" : "ProcFiles";
                         });

TEST(LinuxEndpointSource, ProcFilesGiveTheSameRowsAsNetlink) {
    const LoopbackSockets sockets;
    LinuxEndpointSourceOptions procOptions;
    procOptions.useNetlink = false;
    LinuxEndpointSource fromNetlink;
    LinuxEndpointSource fromProc(procOptions);

    // /proc/net/tcp is produced piece by piece while other programs open and close sockets,
    // so one read can miss or repeat a row; a few reads give our own rows whole.
    const auto ownTcpRows = [&sockets](LinuxEndpointSource& source) {
        std::vector<TcpEndpointRow> own;
        // A failed read returns no rows at once, which then fails the comparison. After five reads
        // without a match, the last read's rows are compared.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto tcp = source.ReadTcpEndpoints();
            if (!tcp.has_value()) {
                return std::vector<TcpEndpointRow>{};
            }
            own = sockets.OwnRows(*tcp);
            if (own == sockets.SortedExpectedTcpRows()) {
                break;
            }
        }
        return own;
    };
    EXPECT_EQ(ownTcpRows(fromNetlink), sockets.SortedExpectedTcpRows());
    EXPECT_EQ(ownTcpRows(fromProc), sockets.SortedExpectedTcpRows());

    const UdpEndpointRow udp = sockets.ExpectedUdpRow();
    const auto countUdp = [&udp](LinuxEndpointSource& source) {
        long found = 0;
        // A count of -1 marks a failed read. Reading stops as soon as the row is counted exactly
        // once.
        for (int attempt = 0; attempt < 5 && found != 1; ++attempt) {
            const auto rows = source.ReadUdpEndpoints();
            found = rows.has_value() ? std::count(rows->rows.begin(), rows->rows.end(), udp) : -1;
        }
        return found;
    };
    EXPECT_EQ(countUdp(fromNetlink), 1);
    EXPECT_EQ(countUdp(fromProc), 1);
}

TEST(LinuxEndpointSource, ReadWithoutChangesDoesNotWalkProcAgain) {
    const LoopbackSockets sockets;
    LinuxEndpointSource source;
    ASSERT_TRUE(source.ReadTcpEndpoints().has_value());
    ASSERT_TRUE(source.ReadUdpEndpoints().has_value());
    // The scan count is taken only after both tables have been read once.
    const std::uint64_t scans = source.OwnerScanCount();

    // Other tests may run at the same time and open sockets, which rightly causes walks.
    // Sockets that stay the same must not: among a few reads, one must do without a walk.
    bool readWithoutWalk = false;
    // Reading stops at the first read that leaves OwnerScanCount unchanged, or after 20 reads.
    for (int i = 0; i < 20 && !readWithoutWalk; ++i) {
        const std::uint64_t before = source.OwnerScanCount();
        const auto tcp = source.ReadTcpEndpoints();
        ASSERT_TRUE(tcp.has_value());
        // Even a read that skips the walk must give this test's rows with the right owners.
        EXPECT_EQ(sockets.OwnRows(*tcp), sockets.SortedExpectedTcpRows());
        readWithoutWalk = source.OwnerScanCount() == before;
    }
    EXPECT_TRUE(readWithoutWalk) << "walks: " << source.OwnerScanCount() - scans;
}

}  // namespace
}  // namespace konnexa
