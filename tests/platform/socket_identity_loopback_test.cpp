// The kernel's identity of each socket, read from the running kernel on loopback: it stays with
// a connection for its life, and a connection that takes the addresses and ports of one in
// TIME_WAIT is another row in the connection list.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_platform.h"
#include "loopback_sockets.h"
#include "monitor/connection_journal.h"
#include "monitor/connection_monitor.h"
#include "platform/linux/linux_endpoint_source.h"

namespace konnexa {
namespace {

using testing::ConnectedPair;
using testing::ConnectTo;
using testing::kLoopback1;
using testing::kLoopback2;
using testing::ListenTcp;
using testing::LocalEndpoint;
using testing::WaitUntil;

// The one row of a read with the four key fields of key, if there is exactly one.
std::optional<TcpEndpointRow> RowOf(LinuxEndpointSource& source, const TcpEndpointRow& key) {
    const auto tcp = source.ReadTcpEndpoints();
    if (!tcp) {
        return std::nullopt;
    }
    std::optional<TcpEndpointRow> found;
    for (const TcpEndpointRow& row : tcp->rows) {
        if (row.dwLocalAddr == key.dwLocalAddr && row.dwLocalPort == key.dwLocalPort &&
            row.dwRemoteAddr == key.dwRemoteAddr && row.dwRemotePort == key.dwRemotePort) {
            if (found) {
                return std::nullopt;
            }
            found = row;
        }
    }
    return found;
}

TEST(SocketIdentityOnLoopback, EachSocketKeepsItsOwnIdentityIntoTimeWait) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    ConnectedPair pair = ConnectTo(listener.Get());
    const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);
    const TcpEndpointRow server = testing::ServerRow(pair, kTcpStateEstablished);
    const testing::Endpoint local = LocalEndpoint(listener.Get());
    const TcpEndpointRow listening{kTcpStateListen, local.address, local.port, 0, 0, 0};

    LinuxEndpointSource source;
    const auto clientRow = RowOf(source, client);
    const auto serverRow = RowOf(source, server);
    const auto listenerRow = RowOf(source, listening);
    ASSERT_TRUE(clientRow && serverRow && listenerRow);
    EXPECT_NE(clientRow->socketId, 0u);
    EXPECT_NE(serverRow->socketId, 0u);
    EXPECT_NE(listenerRow->socketId, 0u);
    EXPECT_NE(clientRow->socketId, serverRow->socketId);
    EXPECT_NE(clientRow->socketId, listenerRow->socketId);
    EXPECT_EQ(RowOf(source, client)->socketId, clientRow->socketId) << "a second read";

    // The side that closes first keeps the connection in TIME_WAIT, still the same socket.
    pair.client.Reset();
    pair.server.Reset();
    std::optional<TcpEndpointRow> timeWait;
    EXPECT_TRUE(WaitUntil([&] {
        timeWait = RowOf(source, client);
        return timeWait && timeWait->dwState == kTcpStateTimeWait;
    }));
    ASSERT_TRUE(timeWait.has_value());
    EXPECT_EQ(timeWait->socketId, clientRow->socketId);
}

// A client socket on 127.0.0.2 that may take the port of a connection in TIME_WAIT.
OwnedFd ReusingClient(std::uint16_t port) {
    OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    AddressFieldToBytes(kLoopback2, &address.sin_addr.s_addr);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return OwnedFd();
    }
    return fd;
}

bool Connect(int fd, int listenerFd) {
    const testing::Endpoint listener = LocalEndpoint(listenerFd);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(PortNumber(listener.port));
    AddressFieldToBytes(listener.address, &remote.sin_addr.s_addr);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0;
}

TEST(SocketIdentityOnLoopback, AConnectionReusingTheAddressesOfOneInTimeWaitIsANewRow) {
    const OwnedFd listener = ListenTcp(kLoopback1);
    OwnedFd first = ReusingClient(0);
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(Connect(first.Get(), listener.Get()));
    OwnedFd firstServer(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    const std::uint16_t port = PortNumber(LocalEndpoint(first.Get()).port);

    LinuxEndpointSource source;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    testing::FakeProcessSource processes;
    ConnectionMonitor monitor({source, resolver, services, processes});
    monitor.switches.byName = false;
    ConnectionJournal journal(monitor.List());
    auto now = ConnectionJournal::Clock::now();
    monitor.UpdateConnectionList(true);
    journal.Collect(now);

    // The client closes first and leaves its side in TIME_WAIT; the list shows it.
    first.Reset();
    firstServer.Reset();
    const std::string clientPort = std::to_string(port);
    const auto rowState = [&monitor, &clientPort]() -> std::string {
        for (std::size_t row = 0; row < monitor.List().Count(); ++row) {
            if (monitor.List().Text(row, 2) == clientPort) {
                return std::string(monitor.List().Text(row, 5));
            }
        }
        return {};
    };
    EXPECT_TRUE(WaitUntil([&] {
        monitor.UpdateConnectionList(false);
        return rowState() == TcpStateName(kTcpStateTimeWait);
    }));
    journal.Collect(now += std::chrono::seconds(1));

    // The kernel lets a loopback connection take the addresses of one in TIME_WAIT once its
    // last timestamp is a second old.
    OwnedFd second;
    EXPECT_TRUE(WaitUntil(
        [&] {
            second = ReusingClient(port);
            return second.Valid() && Connect(second.Get(), listener.Get());
        },
        std::chrono::seconds(10)));
    const OwnedFd secondServer(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(secondServer.Valid());
    monitor.UpdateConnectionList(false);
    EXPECT_EQ(rowState(), TcpStateName(kTcpStateEstablished));

    std::vector<std::string> clientEvents;
    for (const ConnectionEvent& event : journal.Collect(now += std::chrono::seconds(1))) {
        if (event.texts[2] == clientPort) {
            static constexpr const char* kKinds[] = {"present", "opened", "changed", "closed"};
            clientEvents.push_back(std::string(kKinds[static_cast<int>(event.kind)]) + " " +
                                   std::string(TcpStateName(event.state)));
        }
    }
    EXPECT_EQ(clientEvents, (std::vector<std::string>{"closed WARTEND", "opened HERGESTELLT"}));
}

}  // namespace
}  // namespace konnexa
