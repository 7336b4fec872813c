/*
 * Tests TallyingEndpointSource, which sits between the fake endpoint and process sources and a
 * reader. Each Read call returns the source's snapshot, and its rows are counted by protocol,
 * address family, TCP state and owning program. TakeTally hands over those counts and starts the
 * next tally empty, so a tally covers only the reads since the previous take. The fixture names
 * pids 10 and 11 as the same sshd executable and pid 20 as curl with no readable path. Each test
 * queues snapshots on the source and then reads them through the tally.
 */
#include "metrics/endpoint_tally.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/fake_platform.h"
#include "fakes/ipv6_literal.h"
#include "usage/usage_delta.h"

namespace konnexa {
namespace {

using testing::FakeEndpointSource;
using testing::FakeProcessSource;

TcpEndpointRow Tcp(std::uint32_t state, std::uint32_t pid, std::uint16_t localPort) {
    return {state,
            AddressFromOctets(127, 0, 0, 1),
            PortField(localPort),
            state == kTcpStateListen ? 0u : AddressFromOctets(127, 0, 0, 1),
            state == kTcpStateListen ? 0u : PortField(40000),
            pid};
}

UdpEndpointRow Udp(std::uint32_t pid, std::uint16_t port) {
    return {AddressFromOctets(127, 0, 0, 1), PortField(port), pid};
}

// Returns nullptr when no entry has that program name, so callers assert on it before
// dereferencing.
const ProgramEndpoints* Find(const EndpointTally& tally, std::string_view program) {
    const auto found =
        std::find_if(tally.programs.begin(), tally.programs.end(),
                     [&](const ProgramEndpoints& p) { return p.program == program; });
    return found == tally.programs.end() ? nullptr : &*found;
}

struct Tables : ::testing::Test {
    Tables() {
        processes.Add(10, {"sshd", "/usr/sbin/sshd"});
        processes.Add(11, {"sshd", "/usr/sbin/sshd"});
        // With an empty path, the program is found below under its name, curl.
        processes.Add(20, {"curl", ""});  // its path cannot be read
    }
    FakeEndpointSource source;
    FakeProcessSource processes;
    TallyingEndpointSource tally{source, processes};
};

TEST_F(Tables, CountsEachTableByProtocolFamilyStateAndProgram) {
    source.PushTcp(TcpEndpointSnapshot{
        {Tcp(kTcpStateListen, 10, 22), Tcp(kTcpStateEstablished, 11, 22),
         Tcp(kTcpStateEstablished, 20, 50000), Tcp(kTcpStateTimeWait, 0, 50001)},
        true});
    source.PushUdp(UdpEndpointSnapshot{{Udp(20, 5353), Udp(99, 68)}, true});
    // Value-initialised, so its addresses are zero; only state, local port and owner feed the
    // tally.
    Tcp6EndpointRow listener6{};
    listener6.dwState = kTcpStateListen;
    listener6.dwLocalPort = PortField(22);
    listener6.dwOwningPid = 10;
    source.PushTcp6(Tcp6EndpointSnapshot{{listener6}, true});
    // A default snapshot with no rows, read so that the UDP IPv6 count becomes zero rather than
    // unread.
    source.PushUdp6(Udp6EndpointSnapshot{});

    // What a reader (the monitor) gets is the source's snapshot itself.
    const auto tcp = tally.ReadTcpEndpoints();
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->rows.size(), 4u);
    tally.ReadUdpEndpoints();
    tally.ReadTcp6Endpoints();
    tally.ReadUdp6Endpoints();
    const EndpointTally counted = tally.TakeTally();

    // Each table is counted whole, whatever the state or owner: four IPv4 TCP rows, one IPv6
    // listener, two UDP rows and none for UDP over IPv6.
    EXPECT_EQ(counted.endpoints[EndpointTally::kTcp][EndpointTally::kIpv4], 4u);
    EXPECT_EQ(counted.endpoints[EndpointTally::kTcp][EndpointTally::kIpv6], 1u);
    EXPECT_EQ(counted.endpoints[EndpointTally::kUdp][EndpointTally::kIpv4], 2u);
    EXPECT_EQ(counted.endpoints[EndpointTally::kUdp][EndpointTally::kIpv6], 0u);
    EXPECT_TRUE(counted.tcpRead);
    // State counts add up both families. Listen 2 is pid 10's IPv4 and IPv6 listeners, and
    // established 2 is the rows of pids 11 and 20.
    EXPECT_EQ(counted.tcpStates[kTcpStateListen], 2u);
    EXPECT_EQ(counted.tcpStates[kTcpStateEstablished], 2u);
    EXPECT_EQ(counted.tcpStates[kTcpStateTimeWait], 1u);

    // Two processes of one executable are one program; a process gone (99) and an owner the
    // system does not name (0) count as the system.
    const ProgramEndpoints* sshd = Find(counted, "/usr/sbin/sshd");
    ASSERT_NE(sshd, nullptr);
    // sshd gets both listeners from pid 10 and the connection from pid 11, because the two pids
    // share one path.
    EXPECT_EQ(sshd->tcpListeners, 2u);
    EXPECT_EQ(sshd->tcpConnections, 1u);
    EXPECT_EQ(sshd->udpEndpoints, 0u);
    const ProgramEndpoints* curl = Find(counted, "curl");
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl->tcpConnections, 1u);
    EXPECT_EQ(curl->udpEndpoints, 1u);
    const ProgramEndpoints* system = Find(counted, kUsageProgramSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->tcpConnections, 1u);
    // The system entry holds the time-wait row owned by 0 and the UDP row of pid 99, which the
    // process source does not know.
    EXPECT_EQ(system->udpEndpoints, 1u);
    // sshd, curl and system, with no entry per pid.
    EXPECT_EQ(counted.programs.size(), 3u);
}

TEST_F(Tables, ATableNotReadIsMissingAndEachTallyStartsAfresh) {
    // A failed read yields nullopt. The tally then marks TCP as unread and leaves its counts empty
    // rather than zero.
    source.PushTcp(std::nullopt);  // the read fails
    source.PushUdp(UdpEndpointSnapshot{{Udp(10, 53)}, true});
    EXPECT_FALSE(tally.ReadTcpEndpoints());
    tally.ReadUdpEndpoints();
    const EndpointTally first = tally.TakeTally();
    EXPECT_FALSE(first.tcpRead);
    // The counts are optionals, so EXPECT_FALSE checks that no value is held, which tells "unread"
    // apart from a count of zero.
    EXPECT_FALSE(first.endpoints[EndpointTally::kTcp][EndpointTally::kIpv4]);
    EXPECT_FALSE(first.endpoints[EndpointTally::kTcp][EndpointTally::kIpv6]);
    EXPECT_EQ(first.endpoints[EndpointTally::kUdp][EndpointTally::kIpv4], 1u);

    // A take with no read since the previous one is empty: both the counts and the program list
    // were cleared.
    const EndpointTally second = tally.TakeTally();
    EXPECT_FALSE(second.endpoints[EndpointTally::kUdp][EndpointTally::kIpv4]);
    EXPECT_TRUE(second.programs.empty());
}

TEST_F(Tables, OwnersUnknownToTheTableCountAsTheSystem) {
    // The false flag marks the snapshot's owners as unknown, so the row counts as system even
    // though pid 10 is sshd.
    source.PushTcp(TcpEndpointSnapshot{{Tcp(kTcpStateEstablished, 10, 22)}, false});
    tally.ReadTcpEndpoints();
    const EndpointTally counted = tally.TakeTally();
    ASSERT_EQ(counted.programs.size(), 1u);
    EXPECT_EQ(counted.programs[0].program, kUsageProgramSystem);
}

TEST_F(Tables, HandsOnTheSourcesTrafficSwitchAndAvailability) {
    // The traffic switch and availability pass straight through to the wrapped source.
    source.traffic = TrafficAvailability::NeedsAdministrator;
    tally.SetTrafficWanted(true);
    EXPECT_TRUE(source.trafficWanted);
    EXPECT_EQ(tally.Traffic(), TrafficAvailability::NeedsAdministrator);
}

}  // namespace
}  // namespace konnexa
