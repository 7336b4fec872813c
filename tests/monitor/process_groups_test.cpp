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
        // The clock reads now, so a test moves time by changing that field. UDP endpoints are
        // included and names are off. Pid 300 adds a third known process for the UDP port 53
        // endpoint.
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

    // In the clock's units; the rates depend only on the difference between two refreshes.
    std::int64_t now = 100000;
};

TEST_F(ProcessGroupsTest, CountsEachProcesssListenersConnectionsAndUdpEndpoints) {
    // Sets up four owners. sshd (100) has a listener, one connection and UDP 5353. firefox (200)
    // has an established and a close-wait connection. dns (300) has only UDP 53. The time-wait row
    // has pid 0.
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
            std::size_t connections, listeners, udp, timeWait;
        };
        const std::string text(group.processText);
        // The waiting endpoint belongs to no process.
        const Expected expected = text.find("sshd") != std::string::npos      ? Expected{1, 1, 1, 0}
                                  : text.find("firefox") != std::string::npos ? Expected{2, 0, 0, 0}
                                  : text.find("dns") != std::string::npos     ? Expected{0, 0, 1, 0}
                                                                          : Expected{0, 0, 0, 1};
        EXPECT_EQ(group.connections, expected.connections) << text;
        EXPECT_EQ(group.listeners, expected.listeners) << text;
        EXPECT_EQ(group.udpEndpoints, expected.udp) << text;
        EXPECT_EQ(group.timeWait, expected.timeWait) << text;
        EXPECT_FALSE(group.trafficKnown) << text;
        // Rows in the group without a process keep whatever their process column showed, so only
        // the other groups' rows are checked against the group text.
        for (const std::size_t row : group.rows) {
            if (expected.timeWait == 0) {
                EXPECT_EQ(monitor.List().Text(row, kProcessColumn), group.processText);
            }
        }
        // The group sizes are summed and compared with the row count, so a row in two groups or in
        // none would change the total.
        rows += group.rows.size();
    }
    EXPECT_EQ(rows, monitor.List().Count()) << "every row is in exactly one group";
}

// An endpoint waiting out a closed connection is counted apart from every process's open
// connections, in the group without a process, whether its row was once a process's
// connection or was first seen waiting; the row's own process column stays as it was.
TEST_F(ProcessGroupsTest, WaitingEndpointsAreCountedApartHoweverTheyWereFirstSeen) {
    processes.Add(42, {"load", "/usr/bin/load"});
    source.udp = UdpEndpointSnapshot{{}, true};
    const TcpEndpointRow listener = Tcp(kListen, kAny, 7000, kAny, 0, 42);
    // kept and closing differ only in the remote port, so they remain two rows with separate keys.
    const TcpEndpointRow kept = Tcp(kEstab, kLoopback, 7000, kLoopback, 41000, 42);
    const TcpEndpointRow closing = Tcp(kEstab, kLoopback, 7000, kLoopback, 41001, 42);
    // The system names no owner for a waiting endpoint.
    TcpEndpointRow closed = closing;
    closed.dwState = kTcpStateTimeWait;
    closed.dwOwningPid = 0;
    // A new key, so it gets its own row, first seen already waiting and without an owner.
    const TcpEndpointRow firstSeenWaiting =
        Tcp(kTcpStateTimeWait, kLoopback, 7000, kLoopback, 41002, 0);

    // Before the close, the listener counts only as a listener, so connections is 2: kept and
    // closing.
    Refresh(TcpEndpointSnapshot{{listener, kept, closing}, true});
    std::vector<ProcessGroup> groups = GroupByProcess(monitor.List());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].connections, 2u);
    EXPECT_EQ(groups[0].timeWait, 0u);
    const std::string loadProcess(groups[0].processText);

    // closed has the same key as closing, so it updates that row instead of adding one. Only
    // firstSeenWaiting adds a row, making four.
    Refresh(TcpEndpointSnapshot{{listener, kept, closed, firstSeenWaiting}, true});
    const ReportList& list = monitor.List();
    ASSERT_EQ(list.Count(), 4u);
    groups = GroupByProcess(list);
    ASSERT_EQ(groups.size(), 2u) << "the process and the endpoints without one";
    const auto load = std::find_if(groups.begin(), groups.end(), [&](const ProcessGroup& group) {
        return group.processText == loadProcess;
    });
    const auto none = std::find_if(groups.begin(), groups.end(), [](const ProcessGroup& group) {
        return group.processText == kNoProcessText;
    });
    ASSERT_NE(load, groups.end());
    ASSERT_NE(none, groups.end());
    EXPECT_EQ(load->connections, 1u) << "only the connection still open";
    EXPECT_EQ(load->listeners, 1u);
    EXPECT_EQ(load->timeWait, 0u);
    EXPECT_EQ(load->rows.size(), 2u);
    EXPECT_EQ(none->connections, 0u);
    EXPECT_EQ(none->listeners, 0u);
    EXPECT_EQ(none->timeWait, 2u);
    ASSERT_EQ(none->rows.size(), 2u);

    // Both waiting rows are in the group without a process; the one that was the process's
    // connection still shows its former owner, the one first seen waiting shows the owner 0.
    std::vector<std::string> shown;
    for (const std::size_t row : none->rows) {
        EXPECT_EQ(ConnectionDataOf(list.Row(row))->dwState, kTcpStateTimeWait);
        shown.emplace_back(list.Text(row, kProcessColumn));
    }
    // Sorted so the failure message names the two texts in a fixed order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), loadProcess), 1);
    // A pid is shown right-aligned in five places and followed by a blank, so pid 0 starts with "
    // 0 ".
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& text) { return text.find("    0 ") == 0; }),
              1)
        << shown[0] << " / " << shown[1];
}

// Rows without known owners and waiting endpoints share the one group without a process.
TEST_F(ProcessGroupsTest, RowsWithoutOwnersAndWaitingEndpointsShareOneGroup) {
    // The false flags mark the owners of both tables as unknown. The established row and the UDP
    // row therefore join the waiting row in the group without a process.
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53, 0)}, false};
    Refresh(TcpEndpointSnapshot{{Tcp(kEstab, kLoopback, 5000, kWebHost, 80, 0),
                                 Tcp(kTcpStateTimeWait, kLoopback, 5001, kWebHost, 80, 0)},
                                false});
    const std::vector<ProcessGroup> groups = GroupByProcess(monitor.List());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].processText, kNoProcessText);
    EXPECT_EQ(groups[0].connections, 1u);
    EXPECT_EQ(groups[0].timeWait, 1u);
    EXPECT_EQ(groups[0].udpEndpoints, 1u);
    // Three rows: one connection, one waiting endpoint and one UDP endpoint.
    EXPECT_EQ(groups[0].rows.size(), 3u);
}

TEST_F(ProcessGroupsTest, GroupsFollowTheOrderOfTheirFirstRowsAndTheSelection) {
    source.udp = UdpEndpointSnapshot{{}, true};
    // Two firefox connections with an sshd listener between them, so the two processes can be
    // ordered by their first rows.
    Refresh(TcpEndpointSnapshot{
        {Tcp(kEstab, kLoopback, 5000, kWebHost, 80, 200), Tcp(kListen, kAny, 22, kAny, 0, 100),
         Tcp(kEstab, kLoopback, 5001, kWebHost, 80, 200)},
        true});
    const ReportList& list = monitor.List();
    std::vector<std::string> expected;
    // Expected order is built from the rows as the list holds them, so the test does not depend on
    // the order the monitor gives the rows.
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
    // Only established rows pass the selection, so the sshd listener and its group are left out.
    const std::vector<ProcessGroup> selected = GroupByProcess(list, connected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].connections, 2u);
    EXPECT_NE(selected[0].processText.find("firefox"), std::string_view::npos);
}

TEST_F(ProcessGroupsTest, SumsTheTrafficOfTheRowsWithFiguresAndTheirRates) {
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53, 200)}, true};
    // grown adds to the sent bytes of the first row and the received bytes of the second; every
    // other figure stays the same between calls.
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
    // Sent is 1000 + 3000 and received is 500 + 700; the third row has no figures and adds nothing
    // to either sum.
    EXPECT_EQ(groups[0].bytesSent, 4000u);
    EXPECT_EQ(groups[0].bytesReceived, 1200u);
    EXPECT_FALSE(groups[0].sentRate.has_value()) << "no rate before a second refresh";

    // 2000 units later both sums have grown by 4000: sent is 5000 + 3000 = 8000 and received is
    // 500 + 4700 = 5200.
    now += 2000;
    refresh(4000);
    groups = GroupByProcess(monitor.List());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].bytesSent, 8000u);
    EXPECT_EQ(groups[0].bytesReceived, 5200u);
    // 4000 bytes over 2000 units gives 2000, so rates are per 1000 units of the clock.
    EXPECT_EQ(groups[0].sentRate, 2000u);
    EXPECT_EQ(groups[0].receivedRate, 2000u);
}

TEST_F(ProcessGroupsTest, HugeCountersSaturateInsteadOfWrapping) {
    source.udp = UdpEndpointSnapshot{{}, true};
    // UINT64_MAX - 10 plus 100 would overflow, so the sent sum stops at UINT64_MAX, while the
    // received sum 1 + 1 stays exact.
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
    // The list has columns but no rows.
    const ReportList list(ConnectionListColumns());
    EXPECT_TRUE(GroupByProcess(list).empty());
}

}  // namespace
}  // namespace konnexa
