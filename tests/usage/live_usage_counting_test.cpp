/*
 * Checks LiveUsageCounting, which works with a ConnectionMonitor and the endpoint, connection-end
 * and process sources to total the bytes of each program, keyed by its path. Constructing it asks
 * the endpoint source for traffic figures and starts the end source once. Each monitor refresh, or
 * CountWithoutList when no list is shown, feeds the TCP and TCPv6 connections into its counter,
 * including those the list's own filters hide. Connection ends supply final byte totals, and ends
 * the source lost are counted apart. A source whose table reads throw does not stop
 * CountWithoutList, and ends are still counted.
 */
#include "usage/live_usage_counting.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/fake_platform.h"

namespace konnexa {
namespace {

// A monitor over fake sources, its clock in the test's hands.
class LiveCounting : public ::testing::Test {
protected:
    // Process 100 maps to /usr/bin/curl, the owner of every test connection; the monitor's clock
    // returns now, which the tests step in milliseconds.
    LiveCounting() {
        processes.Add(100, {"curl", "/usr/bin/curl"});
        monitor.clock = [this] { return now; };
    }

    testing::FakeEndpointSource endpoints;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    testing::FakeProcessSource processes;
    testing::FakeConnectionEndSource ends;
    // Declared after the fakes, so they already exist when the monitor is built from them.
    ConnectionMonitor monitor{MonitorSeams{endpoints, resolver, services, processes}};
    std::int64_t now = 0;
};

TEST_F(LiveCounting, CountsEveryConnectionOfEachRefreshAndTheEndsSinceTheOneBefore) {
    // The list leaves out what is not established; the counting does not.
    monitor.switches.allEndpoints = false;
    {
        // Constructing the counting turns on traffic figures in the endpoint source and starts the
        // end source once, which EndsTold then reports.
        LiveUsageCounting counting(monitor, endpoints, ends, processes);
        EXPECT_TRUE(endpoints.trafficWanted);
        EXPECT_EQ(ends.starts, 1);
        EXPECT_TRUE(counting.EndsTold());
        // The counting began before the connection opened.
        endpoints.PushTcp(TcpEndpointSnapshot{{}, true});
        monitor.UpdateConnectionList(true);
        now = 1000;

        // A connection in FIN_WAIT_2 owned by process 100, with 100 bytes sent by 1000 ms.
        TcpEndpointRow closing{kTcpStateFinWait2, kLoopbackAddress, PortField(40000),
                               kLoopbackAddress,  PortField(80),    100};
        closing.socketId = 5;
        closing.trafficKnown = true;
        closing.bytesSent = 100;
        closing.bytesReceived = 10;
        endpoints.PushTcp(TcpEndpointSnapshot{{closing}, true});
        monitor.UpdateConnectionList(true);
        EXPECT_EQ(monitor.List().Count(), 0u);

        now = 3000;
        ConnectionEnd end;
        end.socketId = 5;
        end.bytesSent = 300;
        end.bytesReceived = 10;
        ends.Push(end);
        // The end event gives socket 5's final totals, 300 sent; two further ends are lost, and
        // the next snapshot no longer lists the socket.
        ends.Lose(2);
        endpoints.PushTcp(TcpEndpointSnapshot{{}, true});
        monitor.UpdateConnectionList(false);

        const auto usage = counting.Counter().Program("/usr/bin/curl");
        ASSERT_TRUE(usage.has_value());
        // The totals come from the end event, not from the last snapshot: 300 sent, 10 received.
        EXPECT_EQ(usage->bytesSent, 300u);
        EXPECT_EQ(usage->bytesReceived, 10u);
        EXPECT_DOUBLE_EQ(usage->sentPerSecond, 100.0) << "200 bytes in two seconds";
        EXPECT_EQ(counting.Counter().LostEnds(), 2u);
    }
    // Once the counting is destroyed, TcpTablesRead tests false and the refresh after it still
    // runs.
    EXPECT_FALSE(monitor.TcpTablesRead) << "the monitor goes on without it";
    monitor.UpdateConnectionList(false);
}

TEST_F(LiveCounting, CountsIpv6ConnectionsWhileTheListLeavesIpv6Out) {
    monitor.switches.showIpv6 = false;
    const LiveUsageCounting counting(monitor, endpoints, ends, processes);
    Tcp6EndpointRow row;
    row.dwState = kTcpStateEstablished;
    // Setting the last byte to 1 in both addresses makes them ::1, the IPv6 loopback.
    row.ucLocalAddr[15] = 1;
    row.ucRemoteAddr[15] = 1;
    row.dwLocalPort = PortField(40000);
    row.dwRemotePort = PortField(443);
    row.dwOwningPid = 100;
    row.socketId = 9;
    row.trafficKnown = true;
    endpoints.PushTcp(TcpEndpointSnapshot{{}, true});
    endpoints.PushTcp6(Tcp6EndpointSnapshot{{}, true});
    monitor.UpdateConnectionList(true);
    // Two refreshes a second apart report running totals of 100 and 400 bytes sent, with twice
    // that received.
    for (const std::uint64_t sent : {100u, 400u}) {
        now += 1000;
        row.bytesSent = sent;
        row.bytesReceived = sent * 2;
        endpoints.PushTcp(TcpEndpointSnapshot{{}, true});
        endpoints.PushTcp6(Tcp6EndpointSnapshot{{row}, true});
        monitor.UpdateConnectionList(false);
    }
    EXPECT_EQ(monitor.List().Count(), 0u) << "the list shows no IPv6";
    const auto usage = counting.Counter().Program("/usr/bin/curl");
    ASSERT_TRUE(usage.has_value());
    // The counter keeps the latest running total, 400, not 500, the sum of both readings.
    EXPECT_EQ(usage->bytesSent, 400u);
    EXPECT_EQ(usage->bytesReceived, 800u);
}

// An endpoint source whose TCP tables cannot be read, the way a failed system call fails.
class UnreadableTables : public testing::FakeEndpointSource {
public:
    // Both reads throw instead of returning a snapshot.
    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        throw std::runtime_error("Keine Berechtigung");
    }
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() override {
        throw std::runtime_error("Keine Berechtigung");
    }
};

TEST_F(LiveCounting, CountsWithoutTheListAndAnUnreadableTableLosesNothing) {
    LiveUsageCounting counting(monitor, endpoints, ends, processes);
    TcpEndpointRow row{kTcpStateEstablished, kLoopbackAddress, PortField(40000),
                       kLoopbackAddress,     PortField(80),    100};
    row.socketId = 5;
    row.trafficKnown = true;
    endpoints.PushTcp(TcpEndpointSnapshot{{}, true});
    endpoints.PushTcp6(Tcp6EndpointSnapshot{{}, true});
    // A first count with empty tables, before socket 5 appears.
    counting.CountWithoutList();
    row.bytesSent = 700;
    endpoints.PushTcp(TcpEndpointSnapshot{{row}, true});
    now += 1000;
    counting.CountWithoutList();
    EXPECT_EQ(monitor.List().Count(), 0u) << "the list is left as it was";
    // Socket 5 first appears with 700 sent, and all 700 are counted.
    EXPECT_EQ(counting.Counter().Program("/usr/bin/curl")->bytesSent, 700u);

    UnreadableTables unreadable;
    testing::FakeConnectionEndSource unreadableEnds;
    ConnectionMonitor other{MonitorSeams{unreadable, resolver, services, processes}};
    // A second counting over the throwing source, with its own end source holding one end for
    // socket 9.
    LiveUsageCounting failing(other, unreadable, unreadableEnds, processes);
    ConnectionEnd end;
    end.socketId = 9;
    end.bytesSent = 40;
    unreadableEnds.Push(end);
    EXPECT_NO_THROW(failing.CountWithoutList());
    // The table reads fail, yet the end is still counted; with no known owner for socket 9, its 40
    // bytes go to kUsageProgramUnassigned.
    EXPECT_EQ(failing.Counter().Program(kUsageProgramUnassigned)->bytesSent, 40u);
}

TEST_F(LiveCounting, SaysWhenThePlatformTellsNoEnds) {
    // An end source that cannot start leaves EndsTold false.
    ends.startable = false;
    const LiveUsageCounting counting(monitor, endpoints, ends, processes);
    EXPECT_FALSE(counting.EndsTold());
}

}  // namespace
}  // namespace konnexa
