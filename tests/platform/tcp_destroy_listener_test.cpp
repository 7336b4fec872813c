// The kernel's notifications of destroyed TCP sockets, on loopback connections of this test.
// The notifications tell of every socket of the machine, so the tests look for their own.
#include "platform/linux/tcp_destroy_listener.h"

#include <gtest/gtest.h>
#include <linux/rtnetlink.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "loopback_sockets.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/mapped_ipv4.h"

namespace konnexa {
namespace {

using testing::ConnectedPair;
using testing::ConnectTo;
using testing::ConnectTo6;
using testing::kLoopback1;
using testing::ListenTcp;
using testing::ListenTcp6;
using testing::LocalEndpoint;
using testing::Transfer;
using testing::WaitUntil;

// Reads the end of the stream so that both sides close in order.
void ReadToEnd(int fd) {
    // Reads one byte at a time until recv returns 0, which is the peer's FIN, or -1 on an error.
    // The bytes read are dropped, so it only drains data that the test does not check.
    char byte;
    while (::recv(fd, &byte, 1, 0) > 0) {
    }
}

// Collects the ends a listener reports, by socket.
struct Collected {
    // Keyed by socketId, so a second report of the same socket replaces the first rather than
    // adding a duplicate.
    std::map<std::uint64_t, ConnectionEnd> ends;
    // Sums the lost counts over every TakeEnds call made through TakeFrom.
    std::uint64_t lost = 0;

    // TakeEnds hands each end out only once, so polling inside WaitUntil must keep calling this
    // and accumulate the results here.
    void TakeFrom(TcpDestroyListener& listener) {
        ConnectionEnds taken = listener.TakeEnds();
        lost += taken.lost;
        for (const ConnectionEnd& end : taken.ends) {
            ends[end.socketId] = end;
        }
    }
    // The pointer goes into the map, and std::map keeps it valid across later inserts. A later
    // report of the same socket would overwrite the value it points to.
    const ConnectionEnd* Of(std::uint64_t socketId) const {
        const auto found = ends.find(socketId);
        return found == ends.end() ? nullptr : &found->second;
    }
};

// The identity the kernel gives the socket with these endpoints, from a dump.
std::uint64_t IdentityOf(LinuxEndpointSource& source, const TcpEndpointRow& key) {
    // When the dump fails, the loop runs over an empty vector and the function returns 0.
    const auto tcp = source.ReadTcpEndpoints();
    for (const TcpEndpointRow& row : tcp ? tcp->rows : std::vector<TcpEndpointRow>{}) {
        if (row.dwLocalAddr == key.dwLocalAddr && row.dwLocalPort == key.dwLocalPort &&
            row.dwRemoteAddr == key.dwRemoteAddr && row.dwRemotePort == key.dwRemotePort) {
            return row.socketId;
        }
    }
    // 0 means no row matched or the dump failed. The callers assert the identity is non-zero
    // before they rely on it.
    return 0;
}

TEST(TcpDestroyListener, TellsTheFinalFiguresOfBothSidesOfAClosedConnection) {
    TcpDestroyListener listener;
    ASSERT_TRUE(listener.Start()) << listener.StartError();
    // Start on a listener that has already started still returns true.
    EXPECT_TRUE(listener.Start()) << "a second start changes nothing";

    const OwnedFd server = ListenTcp(kLoopback1);
    ConnectedPair pair = ConnectTo(server.Get());
    LinuxEndpointSource source;
    // The identities are read while both sides are still established, because after the close no
    // dump lists them. The reported ends are later matched to them by socketId.
    const std::uint64_t clientId =
        IdentityOf(source, testing::ClientRow(pair, kTcpStateEstablished));
    const std::uint64_t serverId =
        IdentityOf(source, testing::ServerRow(pair, kTcpStateEstablished));
    ASSERT_NE(clientId, 0u);
    ASSERT_NE(serverId, 0u);
    // The accepted socket's local port is the listener's port, which is checked against the server
    // side's end below.
    const std::uint32_t listenerPort = LocalEndpoint(server.Get()).port;

    Transfer(pair.client.Get(), pair.server.Get(), 250'000);
    Transfer(pair.server.Get(), pair.client.Get(), 7'777);
    ::shutdown(pair.client.Get(), SHUT_WR);
    // The client's half-close ends this read. The server side then closes, and its FIN ends the
    // client's read below. In the other order, both reads would block.
    ReadToEnd(pair.server.Get());
    pair.server.Reset();
    ReadToEnd(pair.client.Get());
    pair.client.Reset();

    Collected collected;
    // Each poll drains the listener into collected. The wait ends only when both identities have
    // arrived, in one batch or in several.
    EXPECT_TRUE(WaitUntil([&] {
        collected.TakeFrom(listener);
        return collected.Of(clientId) != nullptr && collected.Of(serverId) != nullptr;
    }));
    const ConnectionEnd* client = collected.Of(clientId);
    const ConnectionEnd* serverSide = collected.Of(serverId);
    ASSERT_TRUE(client != nullptr && serverSide != nullptr);
    // The sent figures are the data alone, with no FIN byte added. The received figures below do
    // count it.
    EXPECT_EQ(client->bytesSent, 250'000u);
    EXPECT_EQ(serverSide->bytesSent, 7'777u);
    // Each side received the other's FIN, which the kernel counts as a byte.
    EXPECT_EQ(client->bytesReceived, 7'777u + 1);
    EXPECT_EQ(serverSide->bytesReceived, 250'000u + 1);
    EXPECT_EQ(serverSide->localPort, listenerPort);
    // The listener reports an IPv4 local address in its mapped form.
    EXPECT_EQ(serverSide->localAddr, MappedAddressBytes(kLoopback1));

    // Once taken, an end is not handed out again.
    const ConnectionEnds again = listener.TakeEnds();
    // A second take may still return ends of other sockets on the machine, so only these two
    // identities are ruled out.
    for (const ConnectionEnd& end : again.ends) {
        EXPECT_NE(end.socketId, clientId);
        EXPECT_NE(end.socketId, serverId);
    }
}

TEST(TcpDestroyListener, TellsTheEndsOfIpv6Connections) {
    TcpDestroyListener listener;
    ASSERT_TRUE(listener.Start());
    // The second argument to ListenTcp6 is passed as given.
    const OwnedFd server = ListenTcp6("::1", true);
    ConnectedPair pair = ConnectTo6(server.Get());
    // The port is read before any close, because after it the port can no longer be read from the
    // listener.
    const std::uint32_t port = LocalEndpoint(server.Get()).port;
    Transfer(pair.client.Get(), pair.server.Get(), 1'234);
    pair.client.Reset();
    pair.server.Reset();

    Collected collected;
    const ConnectionEnd* serverSide = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        collected.TakeFrom(listener);
        // No identities were dumped here, so the server side is picked by its local port. The
        // client side has an ephemeral local port and so never matches. The check uses >= because
        // the received count may include the FIN.
        for (const auto& [id, end] : collected.ends) {
            if (end.localPort == port && end.bytesReceived >= 1'234) {
                serverSide = &end;
            }
        }
        return serverSide != nullptr;
    }));
    ASSERT_NE(serverSide, nullptr);
    EXPECT_EQ(serverSide->localAddr, testing::LocalAddress6(server.Get()));
    // Only the client sent data, so the server side has 0 bytes sent.
    EXPECT_EQ(serverSide->bytesSent, 0u);
}

TEST(TcpDestroyListener, EndsBeyondTheLimitCountAsLost) {
    // This listener keeps at most 3 ends. The witness keeps the default and shows when all five
    // server sides have ended.
    TcpDestroyListener limited(3);
    TcpDestroyListener witness;
    ASSERT_TRUE(limited.Start());
    ASSERT_TRUE(witness.Start());
    const OwnedFd server = ListenTcp(kLoopback1);
    const std::uint32_t port = LocalEndpoint(server.Get()).port;
    // Each pair ends as it leaves scope at the end of its iteration, so ten sides end in all.
    for (int i = 0; i < 5; ++i) {
        ConnectedPair pair = ConnectTo(server.Get());
        Transfer(pair.client.Get(), pair.server.Get(), 10);
    }
    // The witness sees the five server sides end; the limited listener has had them too by
    // the time its reader caught up.
    Collected seen;
    EXPECT_TRUE(WaitUntil([&] {
        seen.TakeFrom(witness);
        // Only server sides have the listener's port as their local port, so the count reaches
        // exactly 5 once all have ended.
        return std::count_if(seen.ends.begin(), seen.ends.end(), [port](const auto& entry) {
                   return entry.second.localPort == port;
               }) == 5;
    }));
    // A fixed pause, because polling the limited listener would take its ends before the count
    // could be checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const ConnectionEnds taken = limited.TakeEnds();
    EXPECT_EQ(taken.ends.size(), 3u);
    // Of at least ten ends, 3 are kept, so at least 10 − 3 = 7 count as lost.
    EXPECT_GE(taken.lost, 7u) << "ten sides ended, and maybe other programs' connections";
}

// A notification as the kernel sends it: the message, its protocol and its tcp_info.
std::vector<std::byte> Attributes(std::optional<tcp_info> info) {
    std::vector<std::byte> bytes;
    // rta_len holds the header plus the unpadded payload (RTA_LENGTH), while the vector grows by
    // the 4-byte-aligned RTA_SPACE. For the 1-byte protocol that is 5 and 8, and resize zero-fills
    // the padding between them.
    const auto add = [&bytes](std::uint16_t type, const void* payload, std::size_t size) {
        rtattr header{};
        header.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        header.rta_type = type;
        const std::size_t at = bytes.size();
        bytes.resize(at + RTA_SPACE(size));
        std::memcpy(bytes.data() + at, &header, sizeof header);
        // The payload starts at RTA_LENGTH(0), which is the aligned size of the header.
        std::memcpy(bytes.data() + at + RTA_LENGTH(0), payload, size);
    };
    const std::uint8_t protocol = IPPROTO_TCP;
    add(INET_DIAG_PROTOCOL, &protocol, sizeof protocol);
    // std::nullopt leaves out INET_DIAG_INFO, giving a notification that has no figures.
    if (info) {
        add(INET_DIAG_INFO, &*info, sizeof *info);
    }
    return bytes;
}

TEST(TcpDestroyListener, ReadsTheIdentityFiguresAndLocalEndpointOfANotification) {
    inet_diag_msg message{};
    message.idiag_family = AF_INET;
    // The cookie's word [1] supplies the high 32 bits of socketId and word [0] the low ones, which
    // gives 0x0123456789ABCDEF.
    message.id.idiag_cookie[0] = 0x89ABCDEF;
    message.id.idiag_cookie[1] = 0x1234567;
    message.id.idiag_sport = htons(8080);
    message.id.idiag_dport = htons(50123);
    AddressFieldToBytes(kLoopback1, &message.id.idiag_src[0]);
    AddressFieldToBytes(testing::kLoopback2, &message.id.idiag_dst[0]);
    tcp_info info{};
    info.tcpi_bytes_sent = 5000;
    info.tcpi_bytes_retrans = 600;
    info.tcpi_bytes_acked = 4402;
    info.tcpi_bytes_received = 301;

    const auto end = ConnectionEndOf(message, Attributes(info));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->socketId, 0x0123456789ABCDEFu);
    // 5000 − 600 = 4400. tcpi_bytes_acked is 4402, so this value shows which fields the figure is
    // taken from.
    EXPECT_EQ(end->bytesSent, 4400u) << "sent less retransmitted";
    EXPECT_EQ(end->bytesReceived, 301u);
    // The ports are stored with htons and come back in PortField form.
    EXPECT_EQ(end->localPort, PortField(8080));
    EXPECT_EQ(end->localAddr, MappedAddressBytes(kLoopback1));
    EXPECT_EQ(end->remotePort, PortField(50123));
    EXPECT_EQ(end->remoteAddr, MappedAddressBytes(testing::kLoopback2));

    // With the family set to AF_INET6, the 16 source bytes are taken as they are, not mapped.
    message.idiag_family = AF_INET6;
    const Ipv6Bytes loopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(message.id.idiag_src, loopback6.data(), loopback6.size());
    EXPECT_EQ(ConnectionEndOf(message, Attributes(info))->localAddr, loopback6);

    EXPECT_FALSE(ConnectionEndOf(message, Attributes(std::nullopt)).has_value()) << "no figures";
    // Any family other than AF_INET or AF_INET6 gives no end, even when figures are present.
    message.idiag_family = AF_UNIX;
    EXPECT_FALSE(ConnectionEndOf(message, Attributes(info)).has_value()) << "another family";
}

}  // namespace
}  // namespace konnexa
