// Rows are told apart by the socket they stand for where the system names it: a connection that
// takes the addresses and ports of an earlier one is a row of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_journal.h"
#include "monitor_test_support.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kAny6;
using testing::kLoopback;
using testing::kLoopback6;
using testing::MonitorFixture;
using testing::Tcp;
using testing::Tcp6;
using namespace std::chrono_literals;

// Sets the identity the system gives the socket; 0 stands for no identity in the cases below.
TcpEndpointRow WithId(TcpEndpointRow row, std::uint64_t socketId) {
    row.socketId = socketId;
    return row;
}

Tcp6EndpointRow WithId(Tcp6EndpointRow row, std::uint64_t socketId) {
    row.socketId = socketId;
    return row;
}

// "kind state process" of each event.
std::vector<std::string> OwnerSummaries(const std::vector<ConnectionEvent>& events) {
    // Each summary looks like "closed WARTEND     0 unbekannt" and is compared as a string.
    std::vector<std::string> summaries;
    for (const ConnectionEvent& event : events) {
        // Indexed by the numeric value of event.kind, so this order must match the order of the
        // kinds.
        static constexpr const char* kKinds[] = {"present", "opened", "changed", "closed"};
        summaries.push_back(std::string(kKinds[static_cast<int>(event.kind)]) + " " +
                            std::string(TcpStateName(event.state)) + " " +
                            event.texts[kProcessColumn]);
    }
    return summaries;
}

// The base class is built before the members, so monitor exists when journal takes its list.
class SocketIdentity : public MonitorFixture, public ::testing::Test {
protected:
    // Each call moves the clock on by one second before collecting.
    std::vector<std::string> Collect() { return OwnerSummaries(journal.Collect(now += 1s)); }

    ConnectionJournal journal{monitor.List()};
    ConnectionJournal::Clock::time_point now{};
};

TEST_F(SocketIdentity, ASecondConnectionOnTheSameAddressesIsANewRowWithItsOwnOwner) {
    const auto listener = WithId(Tcp(kTcpStateListen, kAny, 80, kAny, 0, 100), 1);
    const auto first = Tcp(kTcpStateEstablished, kLoopback, 5000, kLoopback, 80, 100);
    const auto second = Tcp(kTcpStateEstablished, kLoopback, 5000, kLoopback, 80, 200);

    struct Case {
        const char* what;
        TcpEndpointRow before;
        TcpEndpointRow after;
        std::vector<std::string> events;
    };
    // The same addresses and ports as first, kept under socket 10, but in TIME_WAIT with owner 0.
    auto timeWait = WithId(first, 10);
    timeWait.dwState = kTcpStateTimeWait;
    timeWait.dwOwningPid = 0;
    // Socket id 0: this row has no identity yet.
    auto synReceived = WithId(first, 0);
    synReceived.dwState = kTcpStateSynRcvd;
    // When the ids differ, the row closes and a new one opens. The same id gives a change. A
    // missing earlier id takes on the new one as a change. When both ids are 0, rows match by
    // addresses and ports and nothing is reported, though the owner went from 100 to 200.
    const std::vector<Case> cases = {
        {"another socket after TIME_WAIT",
         timeWait,
         WithId(second, 11),
         {"closed WARTEND     0 unbekannt", "opened HERGESTELLT   200 firefox"}},
        {"another socket while the first is established",
         WithId(first, 10),
         WithId(second, 11),
         {"closed HERGESTELLT   100 /usr/sbin/sshd", "opened HERGESTELLT   200 firefox"}},
        {"the same socket that went to TIME_WAIT",
         WithId(first, 10),
         timeWait,
         {"changed WARTEND   100 /usr/sbin/sshd"}},
        {"a socket that had no identity yet",
         synReceived,
         WithId(first, 12),
         {"changed HERGESTELLT   100 /usr/sbin/sshd"}},
        {"a system without identities", WithId(first, 0), WithId(second, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list; the first Collect drains the events of that setup.
        monitor.List().Clear();
        Refresh({{listener, c.before}, true});
        Collect();
        const std::int32_t numberBefore = monitor.NewRowCounter;

        Refresh({{listener, c.after}, true});
        EXPECT_THAT(Collect(), ::testing::ElementsAreArray(c.events));
        // The listener plus the one connection row.
        ASSERT_EQ(monitor.List().Count(), 2u);
        const bool replaced = c.events.size() == 2;
        // The counter numbers new rows, so it grows only when a row is replaced.
        EXPECT_EQ(monitor.NewRowCounter, numberBefore + (replaced ? 1 : 0));
        // The row's id is the new id when replaced or when the new one is nonzero; otherwise it
        // keeps the old id. The synReceived case ends with 12, and the case without ids with 0.
        EXPECT_EQ(Record(1).SocketId(),
                  replaced || c.after.socketId != 0 ? c.after.socketId : c.before.socketId);
        if (replaced) {
            char caption[32];
            // The new row's caption takes the counter value from before the refresh, for example 5
            // gives "TCP      5".
            std::snprintf(caption, sizeof caption, "TCP %6d", numberBefore);
            EXPECT_EQ(Cell(1, kProtocolColumn), caption);
        }
    }
}

// Three listeners on port 8080; b and c share owner 200 and differ only by id.
TEST_F(SocketIdentity, SocketsSharingAListeningPortComeAndGoOneByOne) {
    const auto a = WithId(Tcp(kTcpStateListen, kAny, 8080, kAny, 0, 100), 21);
    const auto b = WithId(Tcp(kTcpStateListen, kAny, 8080, kAny, 0, 200), 22);
    const auto c = WithId(Tcp(kTcpStateListen, kAny, 8080, kAny, 0, 200), 23);

    Refresh({{a, b}, true});
    Collect();
    Refresh({{a, b, c}, true});
    EXPECT_THAT(Collect(), ::testing::ElementsAre("opened ABHÖREN   200 firefox"));
    Refresh({{a, c}, true});
    // Removing b closes one row; a and c remain, in their order, by id 21 and 23.
    EXPECT_THAT(Collect(), ::testing::ElementsAre("closed ABHÖREN   200 firefox"));
    ASSERT_EQ(monitor.List().Count(), 2u);
    EXPECT_EQ(Record(0).SocketId(), 21u);
    EXPECT_EQ(Record(1).SocketId(), 23u);
}

TEST_F(SocketIdentity, Ipv6RowsAreToldApartTheSameWay) {
    const auto first = WithId(Tcp6(kTcpStateTimeWait, kLoopback6, 6000, kLoopback6, 443, 0), 31);
    const auto second =
        WithId(Tcp6(kTcpStateEstablished, kLoopback6, 6000, kLoopback6, 443, 200), 32);
    // An empty IPv4 snapshot, so only the IPv6 rows count.
    source.tcp = TcpEndpointSnapshot{{}, true};

    source.tcp6 = Tcp6EndpointSnapshot{{first}, true};
    Refresh();
    Collect();
    source.tcp6 = Tcp6EndpointSnapshot{{second}, true};
    Refresh();
    EXPECT_THAT(Collect(), ::testing::ElementsAre("closed WARTEND     0 unbekannt",
                                                  "opened HERGESTELLT   200 firefox"));
    ASSERT_EQ(monitor.List().Count(), 1u);
    EXPECT_EQ(Record(0).SocketId(), 32u);
}

}  // namespace
}  // namespace konnexa
