/*
 * Tests the connection list that a ConnectionMonitor keeps in step with endpoint snapshots.
 * MonitorFixture supplies the monitor together with a fake source, resolver, service table and
 * process table. Each test sets the source's TCP and UDP snapshots, where std::nullopt stands for
 * a failed read. It then calls Refresh and reads the resulting rows back through Cells, Cell and
 * Record. A CountingObserver is attached only after a first fill, so it records just the
 * notifications of later refreshes, and it is detached again before the test ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor_test_support.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kLanHost;
using testing::kLoopback;
using testing::kWebHost;
using testing::Tcp;
using testing::Udp;
using RowCells = std::array<std::string, 7>;

// Records list notifications as short strings in the order they arrive, so a test can compare the
// exact sequence. Appends are only counted, because the tests only ever check that none happened.
class CountingObserver : public ReportListObserver {
public:
    void UpdateBegun() override { events.push_back("begin"); }
    void UpdateEnded() override { events.push_back("end"); }
    void RowAppended(std::size_t) override { ++appended; }
    void RowRemoved(std::size_t index) override {
        events.push_back("removed " + std::to_string(index));
    }
    void CellChanged(std::size_t index, int column) override {
        events.push_back("cell " + std::to_string(index) + "," + std::to_string(column));
    }
    void ColumnWidthChanged(int column) override {
        events.push_back("width " + std::to_string(column));
    }

    int appended = 0;
    std::vector<std::string> events;
};

class ConnectionListTest : public ::testing::Test, public testing::MonitorFixture {
protected:
    // Names are off by default, so addresses and ports show as digits and no host lookups start.
    // Tests that need names set byName back to true.
    ConnectionListTest() { monitor.switches.byName = false; }
};

// The designed widths, which both windows show; the process column takes the rest of the list's
// width and keeps a width of its own for where there is none.
TEST_F(ConnectionListTest, HasTheSevenColumns) {
    const ReportList& list = monitor.List();
    ASSERT_EQ(list.ColumnCount(), 7u);
    // These are the widths for columns 0 to 5 only. The process column has no fixed width, so the
    // loop skips it and the last check only requires that width to be positive.
    const int designed[] = {110, 140, 100, 140, 100, 140};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(list.Column(column).caption, kConnectionColumnCaptions[column]);
        EXPECT_EQ(list.Column(column).alignRight,
                  column == kLocalPortColumn || column == kRemotePortColumn);
        EXPECT_EQ(list.Column(column).TakesRest(), column == kProcessColumn);
        if (column != kProcessColumn) {
            EXPECT_EQ(list.Column(column).width, designed[column]);
        }
    }
    EXPECT_GT(list.Column(kProcessColumn).width, 0);
}

// A fill of an empty list gives every endpoint a caption without a running number and leaves
// NewRowCounter at zero. Rows keep snapshot order, with TCP before UDP.
TEST_F(ConnectionListTest, FirstFillMakesEveryEndpointABareRow) {
    monitor.switches.showUdp = true;
    // The last Tcp argument is the owning pid. The process cell shows it right-aligned in five
    // characters before the process name. Pid 7 is unknown to the process table, so its row reads
    // "unbekannt".
    source.tcp =
        TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 22, kAny, 0, 100),
                             Tcp(kTcpStateEstablished, kLoopback, 5432, kLoopback, 40001, 200),
                             Tcp(kTcpStateSynSent, kLanHost, 40002, kWebHost, 443, 7)},
                            true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53, 100)}, true};

    Refresh();

    struct Expected {
        RowCells cells;
        int image;
    };
    // The image index differs by row: 0 for the listening and established rows, 4 for the SYN_SENT
    // row, and -1 for the UDP row, which has no state.
    const Expected expected[] = {
        {{"TCP", "0.0.0.0", "22", "0.0.0.0", "0", "ABHÖREN", "  100 /usr/sbin/sshd"}, 0},
        {{"TCP", "127.0.0.1", "5432", "127.0.0.1", "40001", "HERGESTELLT", "  200 firefox"}, 0},
        {{"TCP", "10.0.0.5", "40002", "93.184.216.34", "443", "SYN_gesendet", "    7 unbekannt"},
         4},
        {{"UDP", "0.0.0.0", "53", "*:*", "", "", "  100 /usr/sbin/sshd"}, -1},
    };
    ASSERT_EQ(monitor.List().Count(), std::size(expected));
    for (std::size_t row = 0; row < std::size(expected); ++row) {
        EXPECT_EQ(Cells(row), expected[row].cells) << "row " << row;
        EXPECT_EQ(monitor.List().Row(row).imageIndex, expected[row].image) << "row " << row;
    }
    EXPECT_EQ(monitor.NewRowCounter, 0);
    // The record keeps the TCP key with its ports in the PortField encoding, so later snapshots
    // can be matched against it.
    EXPECT_EQ(Record(2).TcpRow(),
              (MibTcpRow{kTcpStateSynSent, kLanHost, PortField(40002), kWebHost, PortField(443)}));
    EXPECT_FALSE(Record(3).IsTcp());
    EXPECT_EQ(Record(3).dwLocalPort, PortField(53));
    const RefreshFigures figures = monitor.LastRefresh();
    EXPECT_EQ(figures.rows, 4u);
    EXPECT_EQ(figures.added, 4u);
    EXPECT_EQ(figures.removed, 0u);
}

// Rows added after the first fill get a running number appended to the caption, and TCP and UDP
// share that number. In this test the web row gets 0 and the UDP row gets 1. After the list is
// emptied, the refill of the empty list is bare again. The next addition still continues at 2,
// which leaves NewRowCounter at 3.
TEST_F(ConnectionListTest, LaterRowsAreNumberedAcrossProtocolsForTheWholeRun) {
    monitor.switches.showUdp = true;
    const auto listener = Tcp(kTcpStateListen, kAny, 22, kAny, 0);
    const auto web = Tcp(kTcpStateEstablished, kLanHost, 40002, kWebHost, 443);
    source.tcp = TcpEndpointSnapshot{{listener}, true};
    source.udp = UdpEndpointSnapshot{{}, true};
    Refresh();

    source.tcp = TcpEndpointSnapshot{{listener, web}, true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh();
    EXPECT_EQ(Cell(1, 0), "TCP      0");
    EXPECT_EQ(Cell(2, 0), "UDP      1");

    // Emptied and filled again: bare captions, and the count goes on afterwards.
    source.tcp = TcpEndpointSnapshot{{}, true};
    source.udp = UdpEndpointSnapshot{{}, true};
    Refresh();
    ASSERT_TRUE(monitor.List().Empty());
    source.tcp = TcpEndpointSnapshot{{web}, true};
    Refresh();
    EXPECT_EQ(Cell(0, 0), "TCP");
    source.tcp = TcpEndpointSnapshot{{web, listener}, true};
    Refresh();
    EXPECT_EQ(Cell(1, 0), "TCP      2");
    EXPECT_EQ(monitor.NewRowCounter, 3);
}

// A kept row reacts to a state change by updating only its status cell (column 5), followed by a
// width notice for the process column. The changed owning pid is not applied, so the process cell
// keeps its first text.
TEST_F(ConnectionListTest, AStateChangeTouchesOnlyTheStatus) {
    auto connection = Tcp(kTcpStateSynSent, kLanHost, 40002, kWebHost, 443);
    Refresh(TcpEndpointSnapshot{{connection}, true});
    const RowCells before = Cells(0);
    CountingObserver observer;
    monitor.List().SetObserver(&observer);

    connection.dwState = kTcpStateEstablished;
    connection.dwOwningPid = 200;  // ignored for a kept row
    Refresh(TcpEndpointSnapshot{{connection}, true});

    RowCells after = before;
    after[kStatusColumn] = "HERGESTELLT";
    EXPECT_EQ(Cells(0), after);
    EXPECT_EQ(Record(0).dwState, kTcpStateEstablished);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"cell 0,5", "width 6"}));
    monitor.List().SetObserver(nullptr);
}

// With names on, a refresh whose snapshots match the list repeats no service, process or host
// lookups. The only host lookup is the one started by the first fill, for the established row's
// remote address. The only effect of each further call is that the process column widens by one
// and reports it, hence width + 2 after two refreshes.
TEST_F(ConnectionListTest, ASteadyRefreshChangesNothingButTheLastColumnsWidth) {
    monitor.switches.byName = true;
    monitor.switches.showUdp = true;
    source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 80, kAny, 0),
                                      Tcp(kTcpStateEstablished, kLanHost, 80, kWebHost, 40000)},
                                     true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh();
    const int width = monitor.List().ColumnWidth(kProcessColumn);
    const int serviceLookups = services.lookups;
    const int processLookups = processes.lookups;
    CountingObserver observer;
    monitor.List().SetObserver(&observer);

    Refresh();
    Refresh();

    EXPECT_EQ(observer.events, (std::vector<std::string>{"width 6", "width 6"}));
    EXPECT_EQ(observer.appended, 0);
    EXPECT_EQ(monitor.List().ColumnWidth(kProcessColumn), width + 2);
    EXPECT_EQ(services.lookups, serviceLookups);
    EXPECT_EQ(processes.lookups, processLookups);
    EXPECT_EQ(resolver.started.size(), 1u);
    EXPECT_EQ(monitor.LastRefresh().added + monitor.LastRefresh().removed, 0u);
    monitor.List().SetObserver(nullptr);
}

// A nullopt snapshot means the read failed, so that protocol's rows are left untouched. A snapshot
// that was read, even an empty one, is complete for its protocol and removes any row missing from
// it. In the third step UDP is still nullopt, so the UDP row survives while the TIME_WAIT row
// goes.
TEST_F(ConnectionListTest, RowsGoWhenTheirEndpointGoesButNotWhenAReadFails) {
    monitor.switches.showUdp = true;
    const auto keep = Tcp(kTcpStateEstablished, kLanHost, 40002, kWebHost, 443);
    const auto gone = Tcp(kTcpStateTimeWait, kLanHost, 40003, kWebHost, 443);
    source.tcp = TcpEndpointSnapshot{{keep, gone}, true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh();

    source.tcp = std::nullopt;
    source.udp = std::nullopt;
    Refresh();
    EXPECT_EQ(monitor.List().Count(), 3u);

    source.tcp = TcpEndpointSnapshot{{keep}, true};
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 2u);
    EXPECT_EQ(Record(0).dwLocalPort, PortField(40002));
    EXPECT_EQ(Cell(1, 0), "UDP");
    EXPECT_EQ(monitor.LastRefresh().removed, 1u);

    // An empty table that was read removes its protocol's rows only.
    source.tcp = TcpEndpointSnapshot{{}, true};
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 1u);
    EXPECT_EQ(Cell(0, 0), "UDP");
    source.udp = UdpEndpointSnapshot{{}, true};
    Refresh();
    EXPECT_TRUE(monitor.List().Empty());
}

// A false second member means the table carries no owner ids. The process cell then shows "-" and
// the process table is never asked.
TEST_F(ConnectionListTest, WithoutOwnerIdsTheProcessColumnShowsADash) {
    monitor.switches.showUdp = true;
    source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 22, kAny, 0, 100)}, false};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53, 100)}, false};
    Refresh();
    EXPECT_EQ(Cell(0, kProcessColumn), "-");
    EXPECT_EQ(Cell(1, kProcessColumn), "-");
    EXPECT_EQ(processes.lookups, 0);
}

// With allEndpoints off and AllEndpointsChanged set, the next refresh drops every row whose stored
// state is not established. Here that is the UDP row at index 2 and the listener at 0, removed
// from the highest index down. The UDP endpoint is still in the snapshot, so the same refresh adds
// it again as a numbered new row.
TEST_F(ConnectionListTest, SwitchingAllEndpointsOffKeepsOnlyEstablishedConnections) {
    monitor.switches.showUdp = true;
    const auto listener = Tcp(kTcpStateListen, kAny, 22, kAny, 0);
    auto web = Tcp(kTcpStateEstablished, kLanHost, 40002, kWebHost, 443);
    source.tcp = TcpEndpointSnapshot{{listener, web}, true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh();
    CountingObserver observer;
    monitor.List().SetObserver(&observer);

    monitor.switches.allEndpoints = false;
    monitor.AllEndpointsChanged = true;
    Refresh();

    // The drop runs in one update bracket; the UDP endpoint comes straight back, numbered.
    ASSERT_GE(observer.events.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(observer.events.begin(), observer.events.begin() + 4),
              (std::vector<std::string>{"begin", "removed 2", "removed 0", "end"}));
    ASSERT_EQ(monitor.List().Count(), 2u);
    EXPECT_EQ(Cell(0, kStatusColumn), "HERGESTELLT");
    EXPECT_EQ(Cell(1, 0), "UDP      0");
    monitor.List().SetObserver(nullptr);

    // An established connection that moves on keeps its row and status until it is gone.
    web.dwState = kTcpStateFinWait1;
    Refresh(TcpEndpointSnapshot{{listener, web}, true});
    ASSERT_EQ(monitor.List().Count(), 2u);
    EXPECT_EQ(Cell(0, kStatusColumn), "HERGESTELLT");
    // The stored state also stays established, so the row keeps passing the filter until its
    // endpoint leaves the snapshot.
    EXPECT_EQ(Record(0).dwState, kTcpStateEstablished);
    Refresh(TcpEndpointSnapshot{{listener}, true});
    EXPECT_EQ(monitor.List().Count(), 1u);

    // Switched on again, the other endpoints come back as new rows.
    monitor.switches.allEndpoints = true;
    monitor.AllEndpointsChanged = true;
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 2u);
    // The number 1 follows the 0 that the UDP row took earlier, since the count runs for the whole
    // run.
    EXPECT_EQ(Cell(1, 0), "TCP      1");
    EXPECT_EQ(Cell(1, kStatusColumn), "ABHÖREN");
}

// What stays is decided by each row's state, not by the text its status column shows.
TEST_F(ConnectionListTest, SwitchingAllEndpointsOffGoesByTheRowsStateNotItsText) {
    const auto listener = Tcp(kTcpStateListen, kAny, 22, kAny, 0);
    const auto web = Tcp(kTcpStateEstablished, kLanHost, 40002, kWebHost, 443);
    source.tcp = TcpEndpointSnapshot{{listener, web}, true};
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 2u);
    ASSERT_EQ(Record(0).dwState, kTcpStateListen);
    // The status texts are swapped, so a filter that went by text would keep the listener instead
    // of the connection.
    monitor.List().SetSubItem(0, SubItemOf(kStatusColumn), "HERGESTELLT");
    monitor.List().SetSubItem(1, SubItemOf(kStatusColumn), "ABHÖREN");

    monitor.switches.allEndpoints = false;
    monitor.AllEndpointsChanged = true;
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 1u);
    EXPECT_EQ(Record(0).dwState, kTcpStateEstablished);
    EXPECT_EQ(Record(0).dwLocalPort, web.dwLocalPort);
}

// Sockets sharing a port (SO_REUSEPORT) have one key: a first fill gives each its own row;
// afterwards the first of them in list order takes every update.
TEST_F(ConnectionListTest, SharedKeysUpdateTheFirstRowInListOrder) {
    const auto first = Tcp(kTcpStateListen, kAny, 8080, kAny, 0, 100);
    const auto second = Tcp(kTcpStateListen, kAny, 8080, kAny, 0, 200);
    Refresh(TcpEndpointSnapshot{{first, second}, true});
    ASSERT_EQ(monitor.List().Count(), 2u);

    // The closing key matches both rows, but only row 0, the first in list order, takes the new
    // state.
    auto closing = first;
    closing.dwState = kTcpStateClosed;
    Refresh(TcpEndpointSnapshot{{closing}, true});
    EXPECT_EQ(Cell(0, kStatusColumn), "GESCHlOSSEN");
    EXPECT_EQ(Cell(1, kStatusColumn), "ABHÖREN");

    const std::vector<std::size_t> reversed{1, 0};
    // After the rows are reversed, the pid 200 row comes first in list order, so it takes the next
    // update, and the closed row below it is untouched.
    monitor.List().ApplyOrder(reversed);
    auto again = first;
    again.dwState = kTcpStateSynRcvd;
    Refresh(TcpEndpointSnapshot{{again}, true});
    EXPECT_EQ(Cell(0, kProcessColumn), "  200 firefox");
    EXPECT_EQ(Cell(0, kStatusColumn), "SYN_empfangen");
    EXPECT_EQ(Cell(1, kStatusColumn), "GESCHlOSSEN");
}

// DeleteUdpRows removes only the UDP rows. With showUdp false the next refresh does not read the
// UDP table at all, as the unchanged read count shows.
TEST_F(ConnectionListTest, SwitchingUdpOffDeletesOnlyUdpRows) {
    monitor.switches.showUdp = true;
    source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 22, kAny, 0)}, true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53), Udp(kAny, 67)}, true};
    Refresh();
    ASSERT_EQ(monitor.List().Count(), 3u);
    monitor.switches.showUdp = false;
    monitor.DeleteUdpRows();
    ASSERT_EQ(monitor.List().Count(), 1u);
    EXPECT_EQ(Cell(0, 0), "TCP");
    const int udpReads = source.udpReads;
    Refresh();
    EXPECT_EQ(source.udpReads, udpReads);
}

// A source whose TCP read throws, used to see what UpdateConnectionList leaves behind when a read
// ends in an exception.
class ThrowingSource : public EndpointTableSource {
public:
    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        throw std::runtime_error("out of memory");
    }
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override { return std::nullopt; }
};

// The fixture's source starts with no snapshots, so this Refresh sees two failed reads and still
// widens the process column by one. The throwing monitor shows that the widening happens even when
// the exception escapes UpdateConnectionList.
TEST_F(ConnectionListTest, TheLastColumnGrowsByOneAfterEveryCallEvenAFailedOne) {
    const int width = monitor.List().ColumnWidth(kProcessColumn);
    Refresh();  // both reads fail
    EXPECT_EQ(monitor.List().ColumnWidth(kProcessColumn), width + 1);

    ThrowingSource throwing;
    ConnectionMonitor failing({throwing, resolver, services, processes});
    const int failingWidth = failing.List().ColumnWidth(kProcessColumn);
    EXPECT_THROW(failing.UpdateConnectionList(true), std::runtime_error);
    EXPECT_EQ(failing.List().ColumnWidth(kProcessColumn), failingWidth + 1);
}

}  // namespace
}  // namespace konnexa
