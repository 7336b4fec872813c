/*
 * Tests how the monitor turns addresses, ports and owner ids into cell text, and how host-name
 * lookups travel from the fake resolver back into rows. With names on, a remote address that is
 * neither the any address nor loopback starts a lookup, and the lookup's handle is stored in the
 * row's record. resolver.Answer queues a reply, and DrainLookupAnswers applies the queued replies
 * to the rows holding those handles.
 */
#include <gtest/gtest.h>

#include <string>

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

// A remote address with no special name, used where a number is expected even with names on.
const std::uint32_t kOtherHost = AddressFromOctets(8, 8, 8, 8);

class EndpointNamingTest : public ::testing::Test, public testing::MonitorFixture {
protected:
    // Rows: 0 a listener, 1 a local connection, 2 and 3 two connections to the same web host.
    void FillList() {
        Refresh(TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 80, kAny, 0),
                                     Tcp(kTcpStateEstablished, kLoopback, 5432, kLoopback, 40001),
                                     Tcp(kTcpStateEstablished, kLanHost, 40002, kWebHost, 443),
                                     Tcp(kTcpStateEstablished, kLanHost, 40003, kWebHost, 443)},
                                    true});
    }

    // NamesChanged makes the next refresh render kept rows again. Without it, a refresh leaves
    // kept rows exactly as they are.
    void SwitchNames(bool on) {
        monitor.switches.byName = on;
        monitor.NamesChanged = true;
        Refresh();
    }

    std::string Remote(std::size_t row) const { return Cell(row, kRemoteAddressColumn); }
};

TEST_F(EndpointNamingTest, WithNamesOffEverythingIsANumber) {
    monitor.switches.byName = false;
    FillList();
    EXPECT_EQ(Cell(0, kLocalAddressColumn), "0.0.0.0");
    EXPECT_EQ(Cell(0, kLocalPortColumn), "80");
    EXPECT_EQ(Remote(0), "0.0.0.0");
    EXPECT_EQ(Remote(1), "127.0.0.1");
    EXPECT_EQ(Remote(2), "93.184.216.34");
    EXPECT_TRUE(resolver.started.empty());
    EXPECT_EQ(services.lookups, 0);
}

// With names on, the remote any address shows the machine name just like a local address does, and
// its port 0 stays a digit. The remote port 40001 has no service name, so it also stays a digit.
TEST_F(EndpointNamingTest, WithNamesOnLocalAddressesAreTheMachineAndRemoteOnesResolve) {
    FillList();
    EXPECT_EQ(Cell(0, kLocalAddressColumn), "testhost");
    EXPECT_EQ(Cell(0, kLocalPortColumn), "http");
    EXPECT_EQ(Remote(0), "testhost");
    EXPECT_EQ(Cell(0, kRemotePortColumn), "0");
    EXPECT_EQ(Cell(1, kLocalAddressColumn), "testhost");
    EXPECT_EQ(Remote(1), "localhost");
    EXPECT_EQ(Cell(1, kRemotePortColumn), "40001");
    EXPECT_EQ(Remote(2), "93.184.216.34");

    // Two rows with the same remote address each ask for themselves.
    ASSERT_EQ(resolver.started.size(), 2u);
    EXPECT_EQ(resolver.started[0].second, kWebHost);
    EXPECT_EQ(resolver.started[1].second, kWebHost);
    EXPECT_EQ(Record(2).LookupHandle(), resolver.started[0].first);
    EXPECT_EQ(Record(3).LookupHandle(), resolver.started[1].first);

    // The answer for row 3 changes only row 3. Row 2's lookup to the same host is still pending,
    // so row 2 keeps the number.
    ASSERT_TRUE(resolver.Answer(Record(3).LookupHandle(), 0, "www.example.org"));
    EXPECT_EQ(monitor.DrainLookupAnswers(), 1u);
    EXPECT_EQ(Remote(3), "www.example.org");
    EXPECT_EQ(Record(3).HostName(), "www.example.org");
    EXPECT_EQ(Remote(2), "93.184.216.34");
}

// In this service table, 53 has a name only for UDP and 80 only for TCP, so each protocol is
// looked up on its own. FormatEndpointPort takes the port with its two bytes swapped: 0x5000 is
// port 80 and 0x0100 is port 1.
TEST_F(EndpointNamingTest, PortsShowServiceNamesOfTheirOwnProtocolOnly) {
    monitor.switches.showUdp = true;
    source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 53, kAny, 0)}, true};
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53), Udp(kAny, 80)}, true};
    Refresh();
    EXPECT_EQ(Cell(0, kLocalPortColumn), "53");
    EXPECT_EQ(Cell(1, kLocalPortColumn), "domain");
    EXPECT_EQ(Cell(2, kLocalPortColumn), "80");
    EXPECT_EQ(monitor.FormatEndpointPort(0x5000, "TCP"), "http");
    monitor.switches.byName = false;
    EXPECT_EQ(monitor.FormatEndpointPort(0x5000, "TCP"), "80");
    EXPECT_EQ(monitor.FormatEndpointPort(0x0100, "TCP"), "1");
}

// When the resolver refuses to start, the handle stays 0 and the lookup is retried only when the
// row is rendered again. Turning names off and on re-renders the rows and starts both lookups.
// Once a lookup has been answered, even with a nonzero status, no new one starts.
TEST_F(EndpointNamingTest, ARefusedLookupIsAskedAgainAtTheNextRenderingAStartedOneNever) {
    resolver.refuseStarts = true;
    FillList();
    EXPECT_EQ(Record(2).LookupHandle(), 0u);
    resolver.refuseStarts = false;

    Refresh();  // kept rows are not rendered: nothing is asked
    EXPECT_TRUE(resolver.started.empty());

    SwitchNames(false);
    SwitchNames(true);
    ASSERT_EQ(resolver.started.size(), 2u);
    const std::uint32_t handle = Record(2).LookupHandle();
    EXPECT_NE(handle, 0u);

    // A failed lookup leaves the dotted quad for good.
    ASSERT_TRUE(resolver.Answer(handle, 11004, ""));
    monitor.DrainLookupAnswers();
    SwitchNames(false);
    SwitchNames(true);
    EXPECT_EQ(resolver.started.size(), 2u);
    EXPECT_EQ(Record(2).LookupHandle(), handle);
    EXPECT_EQ(Remote(2), "93.184.216.34");
    EXPECT_FALSE(Record(2).HostName().has_value());
}

// The answer is stored in the record even while names are off. It is shown when names come back,
// with no second lookup.
TEST_F(EndpointNamingTest, AnAnswerWhileNamesAreOffIsShownWhenTheyComeBackWithoutANewLookup) {
    FillList();
    SwitchNames(false);
    ASSERT_TRUE(resolver.Answer(Record(2).LookupHandle(), 0, "www.example.org"));
    monitor.DrainLookupAnswers();
    EXPECT_EQ(Remote(2), "93.184.216.34");

    SwitchNames(true);
    EXPECT_EQ(Remote(2), "www.example.org");
    EXPECT_EQ(resolver.started.size(), 2u);

    SwitchNames(false);
    EXPECT_EQ(Remote(2), "93.184.216.34");
}

// Deleting a row through the list cancels its handle even when the lookup was already answered.
// The resolver sees the cancels in deletion order. PendingLookups counts only unanswered lookups,
// so it goes from 2 to 1 to 0. A reply that carries a cancelled handle then matches no row.
TEST_F(EndpointNamingTest, DeletingARowCancelsItsLookupAndALateAnswerChangesNothing) {
    FillList();
    const std::uint32_t pending = Record(2).LookupHandle();
    const std::uint32_t answered = Record(3).LookupHandle();
    EXPECT_EQ(monitor.PendingLookups(), 2u);
    ASSERT_TRUE(resolver.Answer(answered, 0, "www.example.org"));
    monitor.DrainLookupAnswers();
    EXPECT_EQ(monitor.PendingLookups(), 1u);

    monitor.List().Delete(3);
    monitor.List().Delete(2);
    EXPECT_EQ(resolver.cancelled, (std::vector<std::uint32_t>{answered, pending}));
    EXPECT_FALSE(resolver.IsPending(pending));
    EXPECT_EQ(monitor.PendingLookups(), 0u);

    const std::array<std::array<std::string, 7>, 2> before = {Cells(0), Cells(1)};
    monitor.HostNameReply({pending, 0, "late.example"});
    EXPECT_EQ(Cells(0), before[0]);
    EXPECT_EQ(Cells(1), before[1]);

    // Rows of a UDP endpoint have no lookup to cancel.
    monitor.List().Delete(0);
    EXPECT_EQ(resolver.cancelled.size(), 2u);
}

TEST_F(EndpointNamingTest, FailedAnswersAndAnswersWhileNamesAreOffLeaveTheCell) {
    FillList();
    const std::uint32_t handle = Record(2).LookupHandle();
    // A nonzero status discards the name, and a handle that no row holds is ignored.
    monitor.HostNameReply({handle, 11002, "ignored.example"});
    EXPECT_EQ(Remote(2), "93.184.216.34");
    EXPECT_FALSE(Record(2).HostName().has_value());
    monitor.HostNameReply({999, 0, "stranger.example"});  // no row has this handle
    EXPECT_EQ(Remote(2), "93.184.216.34");
}

// Control characters and bytes outside printable ASCII in a resolved name each become "?", so a
// name cannot break the text of a row.
TEST_F(EndpointNamingTest, HostNamesFromTheNetworkAreShownAsPlainText) {
    FillList();
    const struct {
        std::size_t row;
        std::string answer;
        std::string shown;
    } cases[] = {
        {2, "evil\r\nTCP    fake", "evil??TCP    fake"},
        {3, "bell\a\x1b]0;title\x07\xff.example", "bell??]0;title??.example"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(resolver.Answer(Record(c.row).LookupHandle(), 0, c.answer));
    }
    monitor.DrainLookupAnswers();
    for (const auto& c : cases) {
        EXPECT_EQ(Remote(c.row), c.shown);
    }
}

// ProcessNameOf prefers the full path where the table has one and otherwise uses the name. It
// replaces control characters with "?" and gives "unbekannt" for a pid the table does not know.
TEST_F(EndpointNamingTest, ProcessNamesPreferTheFullPath) {
    processes.Add(300, {"evil\nname", ""});
    const struct {
        std::uint32_t pid;
        std::string name;
    } cases[] = {
        {100, "/usr/sbin/sshd"},
        {200, "firefox"},
        {300, "evil?name"},
        {4711, "unbekannt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitor.ProcessNameOf(c.pid), c.name) << c.pid;
    }
}

// With a null third argument no lookup starts, so kOtherHost stays a number even with names on.
// Local addresses and the remote any address show the machine name, and loopback shows localhost.
TEST_F(EndpointNamingTest, FormatEndpointAddressFollowsTheNameSwitch) {
    const struct {
        std::uint32_t address;
        bool isLocal;
        bool byName;
        std::string text;
    } cases[] = {
        {kLanHost, true, true, "testhost"},
        {kAny, false, true, "testhost"},
        {kLoopback, false, true, "localhost"},
        {kOtherHost, false, true, "8.8.8.8"},
        {kLanHost, true, false, "10.0.0.5"},
        {kLoopback, false, false, "127.0.0.1"},
        {0xFFFFFFFF, false, false, "255.255.255.255"},
    };
    for (const auto& c : cases) {
        monitor.switches.byName = c.byName;
        EXPECT_EQ(monitor.FormatEndpointAddress(c.address, c.isLocal, nullptr), c.text);
    }
    EXPECT_TRUE(resolver.started.empty());
}

}  // namespace
}  // namespace konnexa
