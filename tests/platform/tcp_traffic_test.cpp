// The traffic of TCP connections from the kernel's tcp_info: a recorded dump, attributes of
// kernels with a shorter tcp_info, and a real loopback connection.
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/rtnetlink.h>
#include <linux/tcp.h>
#include <sys/socket.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "loopback_sockets.h"
#include "platform/linux/diag_attributes.h"
#include "platform/linux/inet_socket_dump.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/sock_diag_socket.h"

namespace konnexa {
namespace {

using testing::ConnectTo;
using testing::kLoopback1;
using testing::ListenTcp;
using testing::LocalEndpoint;
using testing::Transfer;
using testing::WaitUntil;

std::vector<std::byte> ReadFixture(const char* name) {
    std::ifstream file(std::string(KONNEXA_FIXTURES_DIR) + "/linux_endpoints/sock_diag/" + name,
                       std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// The sockets of a recorded dump, decoded as a live dump is.
std::vector<KernelSocket> SocketsOfDump(std::span<const std::byte> datagram,
                                        std::uint32_t sequence) {
    std::vector<KernelSocket> sockets;
    std::size_t offset = 0;
    while (offset < datagram.size()) {
        const SockDiagMessage message = DecodeSockDiagMessage(datagram, offset, sequence);
        EXPECT_FALSE(message.malformed);
        if (message.malformed || message.ended) {
            break;
        }
        if (message.diag != nullptr) {
            inet_diag_msg diag;
            std::memcpy(&diag, message.diag, sizeof diag);
            sockets.push_back(KernelSocketOf(
                diag, std::span(message.diag + sizeof diag, message.diagLength - sizeof diag)));
        }
    }
    return sockets;
}

// One rtattr of the given type around payload.
std::vector<std::byte> Attribute(std::uint16_t type, std::span<const std::byte> payload) {
    std::vector<std::byte> bytes(RTA_SPACE(payload.size()));
    rtattr header{};
    header.rta_len = static_cast<unsigned short>(RTA_LENGTH(payload.size()));
    header.rta_type = type;
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + RTA_LENGTH(0), payload.data(), payload.size());
    return bytes;
}

// A recorded dump of a loopback connection on port 47311 whose client sent 1 MiB and whose
// server answered 1000 bytes, with the listener.
TEST(TcpTraffic, ARecordedDumpGivesTheBytesOfEachSide) {
    const std::vector<std::byte> dump = ReadFixture("tcp_with_info.bin");
    ASSERT_FALSE(dump.empty());
    const std::vector<KernelSocket> sockets = SocketsOfDump(dump, 1);
    ASSERT_EQ(sockets.size(), 3u);

    const std::uint32_t port = PortField(47311);
    int seen = 0;
    for (const KernelSocket& socket : sockets) {
        EXPECT_TRUE(socket.trafficKnown);
        if (MibTcpState(socket.linuxState) == kTcpStateListen) {
            EXPECT_EQ(socket.bytesSent, 0u);
            EXPECT_EQ(socket.bytesReceived, 0u);
        } else if (socket.remotePort == port) {  // the client
            EXPECT_EQ(socket.bytesSent, 1048576u);
            EXPECT_EQ(socket.bytesReceived, 1000u);
            ++seen;
        } else {  // the server
            EXPECT_EQ(socket.localPort, port);
            EXPECT_EQ(socket.bytesSent, 1000u);
            EXPECT_EQ(socket.bytesReceived, 1048576u);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);
}

TEST(TcpTraffic, AShortOrMissingTcpInfoGivesNoFigures) {
    tcp_info info{};
    info.tcpi_bytes_acked = 124;  // with the SYN
    info.tcpi_bytes_received = 456;
    info.tcpi_bytes_sent = 150;
    info.tcpi_bytes_retrans = 27;
    const auto* bytes = reinterpret_cast<const std::byte*>(&info);

    const auto full = Attribute(INET_DIAG_INFO, std::span(bytes, sizeof info));
    const auto figures = TcpTrafficOf(full);
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->bytesSent, 123u);
    EXPECT_EQ(figures->bytesReceived, 456u);

    // A kernel whose tcp_info ends before the sent and retransmitted bytes has the acknowledged
    // ones only.
    const auto older =
        Attribute(INET_DIAG_INFO, std::span(bytes, offsetof(tcp_info, tcpi_bytes_received) + 8));
    EXPECT_EQ(TcpTrafficOf(older)->bytesSent, 124u);
    EXPECT_EQ(TcpTrafficOf(older)->bytesReceived, 456u);

    // A kernel whose tcp_info ends before the received bytes.
    const auto shorter =
        Attribute(INET_DIAG_INFO, std::span(bytes, offsetof(tcp_info, tcpi_bytes_received) + 4));
    EXPECT_FALSE(TcpTrafficOf(shorter).has_value());

    // Another attribute first, then the tcp_info: still found.
    const std::byte flag[1] = {std::byte{1}};
    std::vector<std::byte> two = Attribute(INET_DIAG_SKV6ONLY, flag);
    two.insert(two.end(), full.begin(), full.end());
    EXPECT_EQ(TcpTrafficOf(two)->bytesReceived, 456u);

    EXPECT_FALSE(TcpTrafficOf(Attribute(INET_DIAG_SKV6ONLY, flag)).has_value());
    EXPECT_FALSE(TcpTrafficOf({}).has_value());
    // A length that runs past the end is no attribute.
    std::vector<std::byte> cut = full;
    cut.resize(full.size() / 2);
    EXPECT_FALSE(TcpTrafficOf(cut).has_value());
}

TEST(TcpTraffic, ALoopbackConnectionShowsTheBytesItSent) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    const testing::ConnectedPair pair = ConnectTo(listener.Get());
    constexpr std::size_t kMebibyte = 1048576;
    Transfer(pair.client.Get(), pair.server.Get(), kMebibyte);
    Transfer(pair.server.Get(), pair.client.Get(), 4321);
    const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);

    LinuxEndpointSource source;
    const auto find = [&source, &client]() -> std::optional<TcpEndpointRow> {
        const auto snapshot = source.ReadTcpEndpoints();
        if (!snapshot) {
            return std::nullopt;
        }
        for (const TcpEndpointRow& row : snapshot->rows) {
            if (row.dwLocalPort == client.dwLocalPort && row.dwRemotePort == client.dwRemotePort &&
                row.dwLocalAddr == client.dwLocalAddr) {
                return row;
            }
        }
        return std::nullopt;
    };

    // Not asked for: no figures.
    const auto plain = find();
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->trafficKnown);
    EXPECT_EQ(plain->bytesSent, 0u);

    source.SetTrafficWanted(true);
    std::optional<TcpEndpointRow> row;
    // The last acknowledgement may still be on its way.
    EXPECT_TRUE(WaitUntil([&] {
        row = find();
        return row && row->bytesSent == kMebibyte;
    }));
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->trafficKnown);
    EXPECT_EQ(row->bytesSent, kMebibyte);
    EXPECT_EQ(row->bytesReceived, 4321u);

    source.SetTrafficWanted(false);
    EXPECT_FALSE(find()->trafficKnown);
}

// The kernel counts the peer's FIN as a byte received; the figures count data alone.
TEST(TcpTraffic, TheBytesReceivedStayTheDataAfterThePeerHasFinished) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    const testing::ConnectedPair pair = ConnectTo(listener.Get());
    Transfer(pair.server.Get(), pair.client.Get(), 4321);
    ASSERT_EQ(::shutdown(pair.server.Get(), SHUT_WR), 0);
    const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateCloseWait);

    LinuxEndpointSource source;
    source.SetTrafficWanted(true);
    std::optional<TcpEndpointRow> row;
    EXPECT_TRUE(WaitUntil([&] {
        row.reset();
        if (const auto snapshot = source.ReadTcpEndpoints()) {
            for (const TcpEndpointRow& listed : snapshot->rows) {
                if (listed.dwLocalPort == client.dwLocalPort &&
                    listed.dwRemotePort == client.dwRemotePort &&
                    listed.dwState == kTcpStateCloseWait) {
                    row = listed;
                }
            }
        }
        return row.has_value();
    }));
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->trafficKnown);
    EXPECT_EQ(row->bytesReceived, 4321u);
    EXPECT_EQ(row->bytesSent, 0u);
}

}  // namespace
}  // namespace konnexa
