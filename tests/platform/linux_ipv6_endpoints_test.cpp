/*
 * Checks the Linux endpoint source's IPv6 TCP and UDP tables against sockets this test opens on
 * ::1 and ::, once through netlink and once through the /proc files. It then checks the /proc IPv6
 * parser on fixture files, the naming of zones by interface, and the netlink closer tearing down
 * an IPv6 connection. Live reads are retried under WaitUntil for up to five seconds, because the
 * tables change while other programs run. Rows are filtered to this test's ports and compared with
 * expected rows built from the sockets' own local endpoints.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "loopback_sockets.h"
#include "net_admin.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/netlink_connection_closer.h"
#include "platform/linux/proc_net_sockets.h"

namespace konnexa {
namespace {

using testing::ConnectedPair;
using testing::LocalEndpoint;
using testing::WaitUntil;

using testing::kThisProcess;
const std::string kEndpointFixtures = std::string(KONNEXA_FIXTURES_DIR) + "/linux_endpoints";

// The address ::1 is fifteen zero bytes followed by a one in the last byte.
Ipv6Bytes Loopback6() {
    Ipv6Bytes bytes{};
    bytes[15] = 1;
    return bytes;
}

// Builds a listening row for the socket behind fd. Its local port is read from the socket itself,
// its remote side keeps the row's defaults, and its owner is this process.
Tcp6EndpointRow Listener6(const Ipv6Bytes& address, int fd) {
    Tcp6EndpointRow row;
    row.ucLocalAddr = address;
    row.dwLocalPort = LocalEndpoint(fd).port;
    row.dwState = kTcpStateListen;
    row.dwOwningPid = kThisProcess;
    return row;
}

// Takes the row by value, so the caller's row is left as it was; only the owner is set.
Tcp6EndpointRow Owned(Tcp6EndpointRow row) {
    row.dwOwningPid = kThisProcess;
    return row;
}

// The key by which the tests sort and compare TCP rows: local address, scope and port, then the
// same for the remote end, with the ports passed through PortNumber. State and owner are not part
// of the key, so ListedState6 finds a connection whatever its state.
auto Tcp6Order(const Tcp6EndpointRow& row) {
    return std::tuple(row.ucLocalAddr, row.dwLocalScopeId, PortNumber(row.dwLocalPort),
                      row.ucRemoteAddr, row.dwRemoteScopeId, PortNumber(row.dwRemotePort));
}

// The rows of a snapshot that use one of the ports, in the snapshot's order.
template <typename Row>
std::vector<Row> RowsOnPorts(const std::vector<Row>& rows, const std::set<std::uint32_t>& ports) {
    std::vector<Row> found;
    // For TCP, a connection is kept when either end uses one of the ports, so both ends of a
    // loopback pair are caught through the listener's port alone.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(found), [&ports](const Row& row) {
        if constexpr (std::is_same_v<Row, Tcp6EndpointRow>) {
            return ports.contains(row.dwLocalPort) || ports.contains(row.dwRemotePort);
        } else {
            return ports.contains(row.dwLocalPort);
        }
    });
    if constexpr (std::is_same_v<Row, Tcp6EndpointRow>) {
        // TCP rows are handed to testing::WithoutIdentities before they are compared; UDP rows are
        // returned as found.
        return testing::WithoutIdentities(std::move(found));
    }
    return found;
}

// IPv6 sockets on ::1 and ::, some of them also taking IPv4.
class Ipv6Sockets {
public:
    // mappedPair connects to dualListener and pair connects to listener. Members are built in
    // declaration order, and each listener is declared before the pair that uses it.
    Ipv6Sockets()
        : dualListener(testing::ListenTcp6("::", false)),
          mappedPair(testing::ConnectTo(dualListener.Get())),
          listener(testing::ListenTcp6("::1", true)),
          pair(testing::ConnectTo6(listener.Get())),
          udp(testing::BindUdp6("::1", true)),
          dualUdp(testing::BindUdp6("::", false)) {}

    // Both listener ports and mappedPair's client port. pair's client port is not needed, because
    // its rows carry listener's port at one end. With the IPv4 client port included, an IPv4 row
    // that wrongly showed up in the IPv6 table would break the comparison.
    std::set<std::uint32_t> TcpPorts() const {
        return {LocalEndpoint(dualListener.Get()).port, LocalEndpoint(listener.Get()).port,
                LocalEndpoint(mappedPair.client.Get()).port};
    }

    // Sorted as the source sorts: the dual listener on :: comes first.
    std::vector<Tcp6EndpointRow> ExpectedTcpRows() const {
        // Four rows are expected: both listeners and both ends of pair. mappedPair adds none,
        // since its connection is an IPv4 one.
        std::vector<Tcp6EndpointRow> rows = {
            Listener6({}, dualListener.Get()),
            Listener6(Loopback6(), listener.Get()),
            Owned(testing::ClientRow6(pair, kTcpStateEstablished)),
            Owned(testing::ServerRow6(pair, kTcpStateEstablished)),
        };
        // Sorted by the same key as the source, because RowsOnPorts keeps the snapshot's order and
        // the lists must compare equal element by element.
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return Tcp6Order(a) < Tcp6Order(b); });
        return rows;
    }

    std::vector<Udp6EndpointRow> ExpectedUdpRows() const {
        // Address, scope 0, port and owner, with the :: row ahead of the ::1 row.
        return {{{}, 0, LocalEndpoint(dualUdp.Get()).port, kThisProcess},
                {Loopback6(), 0, LocalEndpoint(udp.Get()).port, kThisProcess}};
    }

    OwnedFd dualListener;
    ConnectedPair mappedPair;
    OwnedFd listener;
    ConnectedPair pair;
    OwnedFd udp;
    OwnedFd dualUdp;
};

// The parameter picks netlink (true) or the /proc files (false), as the suite names given at the
// instantiation show.
class LinuxIpv6EndpointsTest : public ::testing::TestWithParam<bool> {
protected:
    LinuxEndpointSourceOptions Options() const {
        LinuxEndpointSourceOptions options;
        options.useNetlink = GetParam();
        return options;
    }
};

TEST_P(LinuxIpv6EndpointsTest, PureIpv6SocketsAreIpv6RowsAndMappedOnesStayIpv4) {
    const Ipv6Sockets sockets;
    LinuxEndpointSource source(Options());
    // The dual listener's port, used below to count its rows in the IPv4 table.
    const std::uint32_t dualPort = LocalEndpoint(sockets.dualListener.Get()).port;

    // The /proc tables are made piece by piece while other programs' sockets change; a few
    // reads give this test's rows whole.
    std::vector<Tcp6EndpointRow> own;
    std::optional<Tcp6EndpointSnapshot> tcp6;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Read as the monitor reads: the IPv4 table first, then the IPv6 one.
            const auto tcp = source.ReadTcpEndpoints();
            tcp6 = source.ReadTcp6Endpoints();
            own =
                tcp6 ? RowsOnPorts(tcp6->rows, sockets.TcpPorts()) : std::vector<Tcp6EndpointRow>{};
            // The wait ends only when both reads succeed and the filtered IPv6 rows equal the
            // expected ones. The IPv4 result is checked only for having a value.
            return tcp.has_value() && own == sockets.ExpectedTcpRows();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(own, sockets.ExpectedTcpRows());
    ASSERT_TRUE(tcp6.has_value());
    // With this process's own sockets in the table, the snapshot must report the owner pids as
    // known.
    EXPECT_TRUE(tcp6->OwnerPidsKnown);
    EXPECT_TRUE(
        std::is_sorted(tcp6->rows.begin(), tcp6->rows.end(),
                       [](const auto& a, const auto& b) { return Tcp6Order(a) < Tcp6Order(b); }));

    // The dual listener is a row of both tables; its IPv4 connection only of the IPv4 one.
    // A /proc read taken while other sockets change may list a row twice; a few reads settle.
    std::ptrdiff_t dualRows = -1;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto tcp = source.ReadTcpEndpoints();
            // A failed read counts as -1, so a failure can never pass for the expected count.
            dualRows = tcp ? std::count_if(tcp->rows.begin(), tcp->rows.end(),
                                           [&](const TcpEndpointRow& row) {
                                               return row.dwLocalPort == dualPort ||
                                                      row.dwRemotePort == dualPort;
                                           })
                           : -1;
            // Three rows: the listener itself, mappedPair's server end with the port as its local
            // port, and its client end with the port as its remote port.
            return dualRows == 3;
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(dualRows, 3);

    // An IPv6 read alone reads the table afresh; again a few reads settle.
    std::vector<Tcp6EndpointRow> alone;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // A fresh source call without a preceding IPv4 read must give the same rows.
            const auto read = source.ReadTcp6Endpoints();
            alone =
                read ? RowsOnPorts(read->rows, sockets.TcpPorts()) : std::vector<Tcp6EndpointRow>{};
            return read.has_value() && alone == sockets.ExpectedTcpRows();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(alone, sockets.ExpectedTcpRows());

    // UDP rows have no remote end, so RowsOnPorts filters them on the local port alone.
    std::set<std::uint32_t> udpPorts = {LocalEndpoint(sockets.udp.Get()).port,
                                        LocalEndpoint(sockets.dualUdp.Get()).port};
    std::vector<Udp6EndpointRow> ownUdp;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto udp6 = source.ReadUdp6Endpoints();
            ownUdp = udp6 ? RowsOnPorts(udp6->rows, udpPorts) : std::vector<Udp6EndpointRow>{};
            return ownUdp == sockets.ExpectedUdpRows();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(ownUdp, sockets.ExpectedUdpRows());
}

// Each parameterised test runs twice, and the test name ends in Netlink or ProcFiles.
INSTANTIATE_TEST_SUITE_P(NetlinkAndProc, LinuxIpv6EndpointsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Netlink" : "ProcFiles";
                         });

TEST(LinuxIpv6Endpoints, ProcTablesGiveTheIpv6EndpointsAndSkipWhatDoesNotParse) {
    // Lines 1 and 5 hold mapped addresses, 6 to 8 do not parse.
    const auto tcp = ReadProcNet6Endpoints(kEndpointFixtures, InetProtocol::Tcp);
    std::vector<std::uint16_t> ports;
    for (const Inet6Socket& socket : tcp) {
        ports.push_back(PortNumber(socket.localPort));
        EXPECT_EQ(socket.interfaceIndex, 0u) << "the table names no interface";
    }
    // The five parseable lines give five ports in the order the reader returns them, the mapped
    // ones included. The three broken lines add nothing.
    EXPECT_EQ(ports, (std::vector<std::uint16_t>{8081, 8082, 8083, 8084, 2222}));
    // A folder without the table files reads as an empty list rather than as an error.
    EXPECT_TRUE(ReadProcNet6Endpoints(kEndpointFixtures + "/absent", InetProtocol::Udp).empty());
}

TEST(LinuxIpv6Endpoints, AZoneIsNamedByItsInterface) {
    LinuxEndpointSource source;
    // Index 1 is the loopback interface.
    EXPECT_EQ(source.ZoneName(1), "lo");
    // An index that names no interface stands for itself.
    EXPECT_EQ(source.ZoneName(0x7FFFFFF0), "2147483632");
}

// The state of the connection in a fresh read, or nothing when it is not listed.
std::optional<std::uint32_t> ListedState6(const Tcp6EndpointRow& key) {
    // A new source is made for each call, so every lookup reads the table afresh.
    LinuxEndpointSource source;
    const auto tcp6 = source.ReadTcp6Endpoints();
    if (!tcp6) {
        return std::nullopt;
    }
    for (const Tcp6EndpointRow& row : tcp6->rows) {
        // The match uses addresses, scopes and ports only, so the state returned is whatever the
        // kernel lists now.
        if (Tcp6Order(row) == Tcp6Order(key)) {
            return row.dwState;
        }
    }
    return std::nullopt;
}

// Builds the closer's key from a row: the state first, then each end as address with scope,
// followed by its port. The state field carries the request.
MibTcp6Row KeyOf(const Tcp6EndpointRow& row, std::uint32_t state) {
    return {state,
            {row.ucLocalAddr, row.dwLocalScopeId},
            row.dwLocalPort,
            {row.ucRemoteAddr, row.dwRemoteScopeId},
            row.dwRemotePort};
}

TEST(NetlinkConnectionCloser, TearsDownAnIpv6Connection) {
    if (!testing::NetAdmin::Has()) {
        GTEST_SKIP() << "closing connections needs CAP_NET_ADMIN";
    }
    const OwnedFd listener = testing::ListenTcp6("::1", true);
    const ConnectedPair pair = testing::ConnectTo6(listener.Get());
    const Tcp6EndpointRow client = testing::ClientRow6(pair, kTcpStateEstablished);
    // The connection is confirmed as listed before closing, so its later absence shows the
    // closer's work rather than a missed read.
    ASSERT_EQ(ListedState6(client), kTcpStateEstablished);

    NetlinkConnectionCloser closer;
    EXPECT_TRUE(closer.CanCloseIpv6());
    // Only a row marked for deletion is torn down.
    EXPECT_EQ(closer.SetTcp6Entry(KeyOf(client, kTcpStateEstablished)),
              static_cast<std::uint32_t>(EINVAL));
    EXPECT_EQ(closer.SetTcp6Entry(KeyOf(client, kTcpStateDeleteTcb)), 0u);
    // The end that was named sees ECONNABORTED, and its peer sees ECONNRESET.
    EXPECT_EQ(testing::ReceiveError(pair.client.Get()), ECONNABORTED);
    EXPECT_EQ(testing::ReceiveError(pair.server.Get()), ECONNRESET);
    EXPECT_FALSE(ListedState6(client).has_value());
    // Gone means gone, and the listener on the same port is never taken instead.
    EXPECT_EQ(closer.SetTcp6Entry(KeyOf(client, kTcpStateDeleteTcb)),
              static_cast<std::uint32_t>(ENOENT));
    // The listener shares the client's remote end but not its key, so it is still listed as
    // listening after the second delete request.
    EXPECT_EQ(ListedState6(Listener6(Loopback6(), listener.Get())), kTcpStateListen);
}

}  // namespace
}  // namespace konnexa
