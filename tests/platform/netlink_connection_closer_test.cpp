/*
 * Tests NetlinkConnectionCloser::SetTcpEntry against real loopback connections. Each test builds a
 * connection with the loopback helpers and takes its listed row. It turns that row into a
 * MibTcpRow key through KeyOf, then checks the returned code, the socket error each end sees, and
 * whether a fresh LinuxEndpointSource read still lists the connection. Tests that really close a
 * connection skip unless the thread holds CAP_NET_ADMIN. The permission test instead drops the
 * capability in a child process and reads the result back over a report channel.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "loopback_sockets.h"
#include "net_admin.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/netlink_connection_closer.h"
#include "platform/platform_error.h"

namespace konnexa {
namespace {

using testing::ConnectedPair;
using testing::ConnectTo;
using testing::kLoopback1;
using testing::ListenTcp;

// Keeps the four address and port fields of a listed row and puts the requested state in place of
// the listed one. kTcpStateDeleteTcb asks for a close; any other state tests refusal. The owner
// pid and identity of the row are not part of the key.
MibTcpRow KeyOf(const TcpEndpointRow& row, std::uint32_t state) {
    return {state, row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort};
}

// The state of the connection in a fresh read, or nothing when it is not listed.
std::optional<std::uint32_t> ListedState(const TcpEndpointRow& key) {
    // A new source and a new read on each call, so checks made before and after a close compare
    // separate reads of the kernel's tables.
    LinuxEndpointSource source;
    const auto tcp = source.ReadTcpEndpoints();
    // A failed read is reported like an unlisted connection, so the "gone" checks below cannot
    // tell the two apart.
    if (!tcp) {
        return std::nullopt;
    }
    // Matches only addresses and ports, not state, so a connection that moved to another state is
    // still found; the first match is returned.
    for (const TcpEndpointRow& row : tcp->rows) {
        if (row.dwLocalAddr == key.dwLocalAddr && row.dwLocalPort == key.dwLocalPort &&
            row.dwRemoteAddr == key.dwRemoteAddr && row.dwRemotePort == key.dwRemotePort) {
            return row.dwState;
        }
    }
    return std::nullopt;
}

TEST(NetlinkConnectionCloser, TearsDownAnEstablishedConnectionAndResetsThePeer) {
    if (!testing::NetAdmin::Has()) {
        GTEST_SKIP() << "closing connections needs CAP_NET_ADMIN";
    }
    const OwnedFd listener = ListenTcp(kLoopback1);
    const ConnectedPair pair = ConnectTo(listener.Get());
    const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);
    const TcpEndpointRow server = testing::ServerRow(pair, kTcpStateEstablished);
    // Asserted first so that the later "not listed" checks show an effect of the close and not a
    // connection that was never listed.
    ASSERT_EQ(ListedState(client), kTcpStateEstablished);

    NetlinkConnectionCloser closer;
    // Zero is the success result; failures come back as positive errno values, as the other tests
    // show.
    EXPECT_EQ(closer.SetTcpEntry(KeyOf(client, kTcpStateDeleteTcb)), 0u);

    // The closed side is told the connection was aborted; the peer got a reset.
    EXPECT_EQ(testing::ReceiveError(pair.client.Get()), ECONNABORTED);
    EXPECT_EQ(testing::ReceiveError(pair.server.Get()), ECONNRESET);
    // Closing the client's side removes the server's side from the listing as well, since the peer
    // was reset.
    EXPECT_FALSE(ListedState(client).has_value());
    EXPECT_FALSE(ListedState(server).has_value());
    // The listener is untouched.
    EXPECT_EQ(ListedState(testing::ClientRow(ConnectTo(listener.Get()), 0)), kTcpStateEstablished);
}

TEST(NetlinkConnectionCloser, TearsDownAnIpv4ConnectionOfADualStackSocket) {
    if (!testing::NetAdmin::Has()) {
        GTEST_SKIP() << "closing connections needs CAP_NET_ADMIN";
    }
    // The server's side of the connection belongs to an IPv6 socket that took it over IPv4.
    const OwnedFd listener = testing::ListenTcp6("::", false);
    const ConnectedPair pair = ConnectTo(listener.Get());
    // The server row is given in IPv4 terms although the socket is IPv6, so the close must reach
    // an IPv6 socket from an IPv4 key.
    const TcpEndpointRow server = testing::ServerRow(pair, kTcpStateEstablished);
    ASSERT_EQ(ListedState(server), kTcpStateEstablished);

    NetlinkConnectionCloser closer;
    EXPECT_EQ(closer.SetTcpEntry(KeyOf(server, kTcpStateDeleteTcb)), 0u);
    EXPECT_EQ(testing::ReceiveError(pair.server.Get()), ECONNABORTED);
    EXPECT_EQ(testing::ReceiveError(pair.client.Get()), ECONNRESET);
    EXPECT_FALSE(ListedState(server).has_value());
    // Gone means gone: a second try finds nothing, and the listener still takes connections.
    EXPECT_EQ(closer.SetTcpEntry(KeyOf(server, kTcpStateDeleteTcb)),
              static_cast<std::uint32_t>(ENOENT));
    // A new connection to the same listener still gets established, so the close took only the
    // accepted connection.
    EXPECT_EQ(ListedState(testing::ServerRow(ConnectTo(listener.Get()), 0)), kTcpStateEstablished);
}

// Runs without the capability check, so EINVAL for a wrong state is expected whether or not the
// thread holds CAP_NET_ADMIN.
TEST(NetlinkConnectionCloser, RefusesRowsWhoseStateIsNotDeleteTcb) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    const ConnectedPair pair = ConnectTo(listener.Get());
    const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);
    NetlinkConnectionCloser closer;
    for (const std::uint32_t state : {0u, kTcpStateClosed, kTcpStateListen, kTcpStateEstablished,
                                      kTcpStateTimeWait, 13u, 0xFFFFFFFFu}) {
        EXPECT_EQ(closer.SetTcpEntry(KeyOf(client, state)), static_cast<std::uint32_t>(EINVAL))
            << state;
    }
    // None of the refused calls touched the connection.
    EXPECT_EQ(ListedState(client), kTcpStateEstablished);
}

TEST(NetlinkConnectionCloser, ConnectionThatDoesNotExistIsReportedAndSparesTheListener) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    const testing::Endpoint local = testing::LocalEndpoint(listener.Get());
    // A port nobody is connected from: that of a socket bound and closed again.
    const std::uint32_t unusedPort =
        testing::LocalEndpoint(testing::BindUdp(kLoopback1).Get()).port;
    // The local fields are the listener's own and the remote port belongs to no connection, so no
    // established socket matches this key.
    const MibTcpRow gone{kTcpStateDeleteTcb, local.address, local.port, kLoopback1, unusedPort};

    NetlinkConnectionCloser closer;
    const std::uint32_t result = closer.SetTcpEntry(gone);
    EXPECT_EQ(result, static_cast<std::uint32_t>(ENOENT));
    try {
        // A nonzero code is turned into a PlatformError whose Code() is that code and whose what()
        // is the system's text for it.
        CheckPlatformResult(result);
        FAIL() << "no error raised";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.Code(), result);
        EXPECT_STREQ(error.what(), "No such file or directory");
    }
    // The kernel would have found the listener for these fields; it must still accept.
    const ConnectedPair pair = ConnectTo(listener.Get());
    // The state passed to ClientRow does not matter here, because ListedState compares only
    // addresses and ports.
    EXPECT_EQ(ListedState(testing::ClientRow(pair, 0)), kTcpStateEstablished);
}

TEST(NetlinkConnectionCloser, WithoutNetAdminTheConnectionStaysAndEpermIsReturned) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    const ConnectedPair pair = ConnectTo(listener.Get());
    const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);
    const MibTcpRow key = KeyOf(client, kTcpStateDeleteTcb);

    // The capability is dropped in a child so the test thread keeps it; Drop(true) also clears it
    // from the permitted set, so nothing in the child can raise it again before SetTcpEntry.
    testing::ChildProcess child([&key](testing::ChildChannels channels) {
        if (!testing::NetAdmin::Drop(true)) {
            // All ones marks a failed drop, so the parent can tell it apart from a result of the
            // close and stop at the assert below.
            testing::ReportValue(channels.reportFd, 0xFFFFFFFFu);
            return;
        }
        testing::ReportValue(channels.reportFd, NetlinkConnectionCloser().SetTcpEntry(key));
    });
    const std::uint32_t result = child.ReadValue();
    ASSERT_NE(result, 0xFFFFFFFFu) << "could not drop CAP_NET_ADMIN";
    EXPECT_EQ(result, static_cast<std::uint32_t>(EPERM));
    // Read in the parent: the refused close left the connection in place.
    EXPECT_EQ(ListedState(client), kTcpStateEstablished);
    try {
        CheckPlatformResult(result);
        FAIL() << "no error raised";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), "Operation not permitted");
    }
}

}  // namespace
}  // namespace konnexa
