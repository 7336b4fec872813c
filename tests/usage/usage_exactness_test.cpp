// The usage counting against the running kernel: a program of its own moves known bytes over
// one long connection and many short ones, each of those opened and closed between two
// refreshes, and its totals are those bytes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_platform.h"
#include "monitor/connection_monitor.h"
#include "peer_client.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/owned_fd.h"
#include "platform/linux/procfs_process_source.h"
#include "platform/linux/tcp_destroy_listener.h"
#include "platform/loopback_sockets.h"
#include "usage/live_usage_counting.h"

namespace konnexa {
namespace {

using testing::AskPeer;
using testing::ChildProcess;
using testing::ConnectToPeer;
using testing::FinishWithPeer;
using testing::ReceiveAll;
using testing::SendAll;
using testing::WaitUntil;

const std::string kPeerName = "/usage_loopback_peer";

class UsageExactness : public ::testing::Test {
protected:
    UsageExactness()
        : peer([](testing::ChildChannels channels) {
              ::dup2(channels.reportFd, 1);
              const std::string path = std::string(KONNEXA_BIN_DIR) + kPeerName;
              char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
              ::execv(path.c_str(), arguments);
              ::_exit(127);
          }),
          port(static_cast<std::uint16_t>(peer.ReadValue())) {}

    void Refresh() { monitor.UpdateConnectionList(monitor.List().Empty()); }

    // The totals of the program whose path ends in name.
    std::optional<ProgramUsage> ProgramEndingIn(const std::string& name) const {
        for (const ProgramUsage& usage : counting.Counter().Programs()) {
            if (usage.program.size() >= name.size() &&
                usage.program.compare(usage.program.size() - name.size(), name.size(), name) == 0) {
                return usage;
            }
        }
        return std::nullopt;
    }

    ChildProcess peer;
    std::uint16_t port;
    LinuxEndpointSource endpoints;
    TcpDestroyListener ends;
    ProcfsProcessSource processes;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    ConnectionMonitor monitor{{endpoints, resolver, services, processes}};
    LiveUsageCounting counting{monitor, endpoints, ends, processes};
};

TEST_F(UsageExactness, AProgramsTotalsAreTheBytesItMovedOverLongAndShortConnections) {
    ASSERT_TRUE(counting.EndsTold()) << ends.StartError();
    monitor.switches.byName = false;
    Refresh();

    // One long connection, refreshed while it sends.
    constexpr std::uint64_t kLongRequest = 3 * 1024 * 1024 + 17;
    constexpr std::uint64_t kLongAnswer = 512 * 1024 + 3;
    OwnedFd longConnection = ConnectToPeer(port);
    AskPeer(longConnection.Get(), kLongRequest, kLongAnswer);
    const std::vector<char> chunk(256 * 1024, 'r');
    for (std::uint64_t left = kLongRequest; left > 0;) {
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        SendAll(longConnection.Get(), chunk.data(), part);
        left -= part;
        Refresh();
    }
    ReceiveAll(longConnection.Get(), kLongAnswer);
    Refresh();
    FinishWithPeer(longConnection);

    // Short connections, ten of them between one refresh and the next.
    constexpr int kShort = 60;
    std::uint64_t shortRequests = 0;
    std::uint64_t shortAnswers = 0;
    for (int i = 0; i < kShort; ++i) {
        const std::uint64_t request = 1000 + 37 * static_cast<std::uint64_t>(i);
        const std::uint64_t answer = 20000 + 101 * static_cast<std::uint64_t>(i);
        OwnedFd connection = ConnectToPeer(port);
        AskPeer(connection.Get(), request, answer);
        const std::vector<char> data(request, 's');
        SendAll(connection.Get(), data.data(), data.size());
        ReceiveAll(connection.Get(), answer);
        FinishWithPeer(connection);
        shortRequests += 16 + request;
        shortAnswers += answer;
        if (i % 10 == 9) {
            Refresh();
        }
    }

    const std::uint64_t peerSent = kLongAnswer + shortAnswers;
    const std::uint64_t peerReceived = 16 + kLongRequest + shortRequests;
    std::optional<ProgramUsage> server;
    EXPECT_TRUE(WaitUntil([&] {
        Refresh();
        server = ProgramEndingIn(kPeerName);
        return server && server->bytesSent >= peerSent && server->bytesReceived >= peerReceived;
    }));
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->bytesSent, peerSent);
    EXPECT_EQ(server->bytesReceived, peerReceived);
    EXPECT_EQ(counting.Counter().LostEnds(), 0u);

    // This test's own side of the long connection, which the refreshes saw it own. Its short
    // ones ended before any refresh saw their owner: they are no one's.
    std::optional<ProgramUsage> client;
    EXPECT_TRUE(WaitUntil([&] {
        Refresh();
        client = ProgramEndingIn("/usage_exactness_tests");
        return client && client->bytesReceived >= kLongAnswer;
    }));
    // Ends that wait for their other side's are counted a second later at the latest.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Refresh();
    server = ProgramEndingIn(kPeerName);
    client = ProgramEndingIn("/usage_exactness_tests");
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->bytesSent, peerSent);
    EXPECT_EQ(server->bytesReceived, peerReceived);
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->bytesSent, 16 + kLongRequest);
    EXPECT_EQ(client->bytesReceived, kLongAnswer);
    const auto unassigned = counting.Counter().Program(kUsageProgramUnassigned);
    ASSERT_TRUE(unassigned.has_value());
    EXPECT_GE(unassigned->bytesSent, shortRequests);
    EXPECT_GE(unassigned->bytesReceived, shortAnswers);
}

}  // namespace
}  // namespace konnexa
