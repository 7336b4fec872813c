#include "usage/live_usage_counting.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace konnexa {
namespace {

TEST(LiveUsageCounting, CountsEveryConnectionOfEachRefreshAndTheEndsSinceTheOneBefore) {
    testing::FakeEndpointSource endpoints;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    testing::FakeProcessSource processes;
    testing::FakeConnectionEndSource ends;
    processes.Add(100, {"curl", "/usr/bin/curl"});
    ConnectionMonitor monitor({endpoints, resolver, services, processes});
    std::int64_t now = 0;
    monitor.clock = [&now] { return now; };
    // The list leaves out what is not established; the counting does not.
    monitor.switches.allEndpoints = false;
    {
        LiveUsageCounting counting(monitor, endpoints, ends, processes);
        EXPECT_TRUE(endpoints.trafficWanted);
        EXPECT_EQ(ends.starts, 1);
        EXPECT_TRUE(counting.EndsTold());

        TcpEndpointRow closing{kTcpStateFinWait2, kLoopbackAddress, PortField(40000),
                               kLoopbackAddress,  PortField(80),    100};
        closing.socketId = 5;
        closing.trafficKnown = true;
        closing.bytesSent = 100;
        closing.bytesReceived = 10;
        endpoints.PushTcp(TcpEndpointSnapshot{{closing}, true});
        monitor.UpdateConnectionList(true);
        EXPECT_EQ(monitor.List().Count(), 0u);

        now = 2000;
        ConnectionEnd end;
        end.socketId = 5;
        end.bytesSent = 300;
        end.bytesReceived = 10;
        ends.Push(end);
        ends.Lose(2);
        endpoints.PushTcp(TcpEndpointSnapshot{{}, true});
        monitor.UpdateConnectionList(false);

        const auto usage = counting.Counter().Program("/usr/bin/curl");
        ASSERT_TRUE(usage.has_value());
        EXPECT_EQ(usage->bytesSent, 300u);
        EXPECT_EQ(usage->bytesReceived, 10u);
        EXPECT_DOUBLE_EQ(usage->sentPerSecond, 100.0) << "200 bytes in two seconds";
        EXPECT_EQ(counting.Counter().LostEnds(), 2u);
    }
    EXPECT_FALSE(monitor.TcpTablesRead) << "the monitor goes on without it";
    monitor.UpdateConnectionList(false);
}

TEST(LiveUsageCounting, SaysWhenThePlatformTellsNoEnds) {
    testing::FakeEndpointSource endpoints;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    testing::FakeProcessSource processes;
    testing::FakeConnectionEndSource ends;
    ends.startable = false;
    ConnectionMonitor monitor({endpoints, resolver, services, processes});
    const LiveUsageCounting counting(monitor, endpoints, ends, processes);
    EXPECT_FALSE(counting.EndsTold());
}

}  // namespace
}  // namespace konnexa
