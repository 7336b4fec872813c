// The connection list summed up per process: which rows form a group, what each group counts,
// and how traffic figures and rates add up.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/process_groups.h"
#include "monitor_test_support.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kEstab;
using testing::kListen;
using testing::kLoopback;
using testing::kWebHost;
using testing::MonitorFixture;
using testing::Tcp;
using testing::Udp;

using testing::WithTraffic;

class ProcessGroupsTest : public ::testing::Test, protected MonitorFixture {
protected:
    ProcessGroupsTest() {
        monitor.clock = [this] { return now; };
        monitor.switches.showUdp = true;
        monitor.switches.byName = false;
        processes.Add(300, {"dns", "/usr/sbin/dns"});
    }

    // The groups' process texts in their order.
    static std::vector<std::string> Processes(const std::vector<ProcessGroup>& groups) {
        std::vector<std::string> texts;
        for (const ProcessGroup& group : groups) {
            texts.emplace_back(group.processText);
        }
        return texts;
    }

    std::int64_t now = 100000;
};

TEST_F(ProcessGroupsTest, CountsEachProcesssListenersConnectionsAndUdpEndpoints) {
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53, 300), Udp(kAny, 5353, 100)}, true};
    Refresh(TcpEndpointSnapshot{
        {Tcp(kListen, kAny, 22, kAny, 0, 100), Tcp(kEstab, kLoopback, 22, kLoopback, 40000, 100),
         Tcp(kTcpStateTimeWait, kLoopback, 40001, kWebHost, 80, 0),
         Tcp(kEstab, kLoopback, 5000, kWebHost, 80, 200),
         Tcp(kTcpStateCloseWait, kLoopback, 5001, kWebHost, 80, 200)},
        true});

    const std::vector<ProcessGroup> groups = GroupByProcess(monitor.List());

    ASSERT_EQ(groups.size(), 4u);
    std::size_t rows = 0;
    for (const ProcessGroup& group : groups) {
        struct Expected {
            std::size_t connections, listeners, udp;
        };
        const std::string text(group.processText);
        const Expected expected = text.find("sshd") != std::string::npos      ? Expected{1, 1, 1}
                                  : text.find("firefox") != std::string::npos ? Expected{2, 0, 0}
                                  : text.find("dns") != std::string::npos     ? Expected{0, 0, 1}
                                                                              : Expected{1, 0, 0};
        EXPECT_EQ(group.connections, expected.connections) << text;
        EXPECT_EQ(group.listeners, expected.listeners) << text;
        EXPECT_EQ(group.udpEndpoints, expected.udp) << text;
        EXPECT_FALSE(group.trafficKnown) << text;
        for (const std::size_t row : group.rows) {
            EXPECT_EQ(monitor.List().Text(row, kProcessColumn), group.processText);
        }
        rows += group.rows.size();
    }
    EXPECT_EQ(rows, monitor.List().Count()) << "every row is in exactly one group";
}

TEST_F(ProcessGroupsTest, GroupsFollowTheOrderOfTheirFirstRowsAndTheSelection) {
    source.udp = UdpEndpointSnapshot{{}, true};
    Refresh(TcpEndpointSnapshot{
        {Tcp(kEstab, kLoopback, 5000, kWebHost, 80, 200), Tcp(kListen, kAny, 22, kAny, 0, 100),
         Tcp(kEstab, kLoopback, 5001, kWebHost, 80, 200)},
        true});
    const ReportList& list = monitor.List();
    std::vector<std::string> expected;
    for (std::size_t row = 0; row < list.Count(); ++row) {
        const std::string text(list.Text(row, kProcessColumn));
        if (std::find(expected.begin(), expected.end(), text) == expected.end()) {
            expected.push_back(text);
        }
    }
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(Processes(GroupByProcess(list)), expected);

    // A selection that leaves out the listener leaves out its process too.
    const auto connected = [&](std::size_t row) {
        return ConnectionDataOf(list.Row(row))->dwState == kEstab;
    };
    const std::vector<ProcessGroup> selected = GroupByProcess(list, connected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].connections, 2u);
    EXPECT_NE(selected[0].processText.find("firefox"), std::string_view::npos);
}

TEST_F(ProcessGroupsTest, SumsTheTrafficOfTheRowsWithFiguresAndTheirRates) {
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53, 200)}, true};
    const auto refresh = [&](std::uint64_t grown) {
        Refresh(TcpEndpointSnapshot{
            {WithTraffic(Tcp(kEstab, kLoopback, 5000, kWebHost, 80, 200), 1000 + grown, 500),
             WithTraffic(Tcp(kEstab, kLoopback, 5001, kWebHost, 80, 200), 3000, 700 + grown),
             // A row without figures adds to the counts, never to the sums.
             Tcp(kEstab, kLoopback, 5002, kWebHost, 80, 200)},
            true});
    };
    refresh(0);
    std::vector<ProcessGroup> groups = GroupByProcess(monitor.List());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].connections, 3u);
    EXPECT_EQ(groups[0].udpEndpoints, 1u);
    EXPECT_TRUE(groups[0].trafficKnown);
    EXPECT_EQ(groups[0].bytesSent, 4000u);
    EXPECT_EQ(groups[0].bytesReceived, 1200u);
    EXPECT_FALSE(groups[0].sentRate.has_value()) << "no rate before a second refresh";

    now += 2000;
    refresh(4000);
    groups = GroupByProcess(monitor.List());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].bytesSent, 8000u);
    EXPECT_EQ(groups[0].bytesReceived, 5200u);
    EXPECT_EQ(groups[0].sentRate, 2000u);
    EXPECT_EQ(groups[0].receivedRate, 2000u);
}

TEST_F(ProcessGroupsTest, HugeCountersSaturateInsteadOfWrapping) {
    source.udp = UdpEndpointSnapshot{{}, true};
    Refresh(TcpEndpointSnapshot{
        {WithTraffic(Tcp(kEstab, kLoopback, 5000, kWebHost, 80, 200), UINT64_MAX - 10, 1),
         WithTraffic(Tcp(kEstab, kLoopback, 5001, kWebHost, 80, 200), 100, 1)},
        true});
    const std::vector<ProcessGroup> groups = GroupByProcess(monitor.List());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].bytesSent, UINT64_MAX);
    EXPECT_EQ(groups[0].bytesReceived, 2u);
}

TEST(ProcessGroups, AnEmptyListHasNoGroups) {
    const ReportList list(ConnectionListColumns());
    EXPECT_TRUE(GroupByProcess(list).empty());
}

}  // namespace
}  // namespace konnexa
