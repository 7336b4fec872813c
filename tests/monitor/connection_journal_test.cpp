/*
 * Tests ConnectionJournal, which turns changes in the monitor's list into events. The fixture
 * holds a monitor and a journal built on the monitor's list. Each test refreshes the monitor with
 * snapshots of the socket tables, then collects the journal's events at a fake clock and checks
 * them, mostly as one-line summaries. The tests check that each change is reported once and that
 * reordering rows or changing their texts is not news. They also check that closed events keep the
 * row's texts and how long it was seen, and that a row added and deleted between two collections
 * is never reported.
 */
#include "monitor/connection_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor_test_support.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kLoopback;
using testing::kWebHost;
using testing::MonitorFixture;
using testing::Tcp;
using testing::Udp;
using Clock = ConnectionJournal::Clock;
using namespace std::chrono_literals;

// "kind local-port state [old state]" of each event.
std::vector<std::string> Summaries(const std::vector<ConnectionEvent>& events) {
    std::vector<std::string> summaries;
    for (const ConnectionEvent& event : events) {
        // The array is indexed by the enum's integer value, so its order must follow the
        // enumerators of ConnectionEventKind from zero.
        static constexpr const char* kKinds[] = {"present", "opened", "changed", "closed"};
        std::string summary = std::string(kKinds[static_cast<int>(event.kind)]) + " " +
                              std::to_string(PortNumber(event.localPort)) + " " +
                              std::string(TcpStateName(event.state));
        // Only changed events show the old state, after the new one, e.g. "changed 5000
        // HERGESTELLT SYN_gesendet".
        if (event.kind == ConnectionEventKind::Changed) {
            summary += " " + std::string(TcpStateName(event.oldState));
        }
        summaries.push_back(summary);
    }
    return summaries;
}

class Journal : public MonitorFixture, public ::testing::Test {
protected:
    // UDP is on from the start, so the first collection also lists the UDP row on port 53.
    Journal() { monitor.switches.showUdp = true; }

    // Each collection moves the fake clock on by one second first, so no two collections share a
    // time.
    std::vector<std::string> Collect() { return Summaries(journal.Collect(now += 1s)); }

    // MonitorFixture is a base class and is built before this member, so monitor.List() already
    // exists when the journal takes it.
    ConnectionJournal journal{monitor.List()};
    Clock::time_point now{};
};

TEST_F(Journal, ReportsEachChangeOnceWhateverTheWindowDoesBetweenRefreshes) {
    const auto listener = Tcp(kTcpStateListen, kAny, 80, kAny, 0);
    const auto outgoing = Tcp(kTcpStateSynSent, kLoopback, 5000, kWebHost, 443);
    auto established = outgoing;
    established.dwState = kTcpStateEstablished;
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};

    Refresh({{listener, outgoing}, true});
    // The first collection reports every row in the list as present, the UDP row included.
    EXPECT_THAT(Collect(), ::testing::ElementsAre("present 80 ABHÖREN", "present 5000 SYN_gesendet",
                                                  "present 53 unbekannt"));
    EXPECT_THAT(Collect(), ::testing::IsEmpty()) << "nothing is reported twice";

    // The window sorts the list, switches names and UDP off: rows move and change their texts,
    // but only the UDP row's going is news.
    std::vector<std::size_t> reversed(monitor.List().Count());
    // Filling through reverse iterators gives count-1 down to 0, e.g. {2, 1, 0} for three rows, so
    // ApplyOrder reverses the list.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    monitor.List().ApplyOrder(reversed);
    monitor.DeleteUdpRows();
    monitor.switches.showUdp = false;
    monitor.switches.byName = false;
    monitor.NamesChanged = true;
    // The outgoing row keeps its key and only its state moves from SYN sent to established, so it
    // is reported as changed, not as closed and opened.
    Refresh({{listener, established}, true});
    EXPECT_THAT(Collect(), ::testing::ElementsAre("closed 53 unbekannt",
                                                  "changed 5000 HERGESTELLT SYN_gesendet"));

    // Closed, then back with the same key: a new row, so opened again.
    Refresh({{listener}, true});
    // Two refreshes between collections: the row leaves and a new row with the same key comes
    // back, and both events are reported in that order.
    Refresh({{listener, established}, true});
    EXPECT_THAT(Collect(),
                ::testing::ElementsAre("closed 5000 HERGESTELLT", "opened 5000 HERGESTELLT"));
}

TEST_F(Journal, AClosedEndpointCarriesItsRowAsItWasAndHowLongItWasSeen) {
    const auto listener = Tcp(kTcpStateListen, kAny, 80, kAny, 0);
    const auto connection = Tcp(kTcpStateEstablished, kLoopback, 5000, kLoopback, 80);
    Refresh({{listener}, true});
    // This first collection at time zero uses up the listener's present event, so later
    // collections show only the connection.
    journal.Collect(now);
    Refresh({{listener, connection}, true});
    const auto opened = journal.Collect(now += 2s);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].texts[kProtocolColumn], "TCP      0");

    Refresh({{listener}, true});
    // Opened at 2s and closed at 7s, so the closed event's seen time is 7s - 2s = 5s.
    const auto closed = journal.Collect(now += 5s);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].kind, ConnectionEventKind::Closed);
    // The closed event carries the texts the row had when it opened.
    EXPECT_EQ(closed[0].texts, opened[0].texts);
    EXPECT_EQ(closed[0].remotePort, PortField(80));
    EXPECT_EQ(closed[0].seen, 5s);
}

TEST_F(Journal, ARowAddedAndDeletedBeforeAnyoneCollectedIsNoNews) {
    Refresh({{Tcp(kTcpStateListen, kAny, 80, kAny, 0)}, true});
    journal.Collect(now);
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh();
    // The UDP row is added by the refresh and deleted before any collection, so the next
    // collection finds nothing to report.
    monitor.DeleteUdpRows();
    EXPECT_THAT(Collect(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace konnexa
