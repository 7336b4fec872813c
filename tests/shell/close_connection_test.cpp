/*
 * Tests CloseSelectedConnection and CloseCommandFor against a ConnectionMonitor fed from fake
 * sources. The fixture loads one established IPv4 TCP connection and one UDP endpoint, shown with
 * numeric addresses. FakeWindowPort supplies the Yes/No answers and records the question, while
 * FakeConnectionCloser records each close request and returns a chosen result code. The tests
 * check that nothing closes without Yes, that the command is enabled for the TCP row but not for
 * the UDP one, that a failure throws PlatformError and keeps the row, and that an IPv6 row is
 * closed by its own addresses.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "fake_window_port.h"
#include "fakes/fake_platform.h"
#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "monitor/report_list.h"
#include "platform/platform_error.h"
#include "shell/close_connection.h"

namespace konnexa {
namespace {

using testing::FakeConnectionCloser;
using testing::FakeEndpointSource;
using testing::FakeProcessSource;
using testing::FakeReverseResolver;
using testing::FakeServiceNames;
using testing::FakeWindowPort;

// The confirmation question that the port must record before any close.
constexpr const char* kQuestion = "Soll die Verbindung wirklich getrennt werden?";

// A connection list with one established TCP connection and one UDP endpoint, numeric.
class CloseConnectionTest : public ::testing::Test {
protected:
    CloseConnectionTest() {
        endpoints_.PushTcp(TcpEndpointSnapshot{{connection_}, false});
        endpoints_.PushUdp(
            UdpEndpointSnapshot{{{AddressFromOctets(0, 0, 0, 0), PortField(53), 0}}, false});
        // showUdp is on so the UDP endpoint becomes a row. byName is off so addresses stay numeric
        // and no reverse lookup plays a part.
        monitor_.switches.showUdp = true;
        monitor_.switches.byName = false;
        monitor_.UpdateConnectionList(true);
    }

    ReportList& List() { return monitor_.List(); }
    // Returns the index of the first row whose image index marks TCP, or not TCP when tcp is
    // false; the result is nullopt when no row matches.
    std::optional<std::size_t> RowWhere(bool tcp) {
        for (std::size_t index = 0; index < List().Count(); ++index) {
            if (IsTcpImage(List().Row(index).imageIndex) == tcp) {
                return index;
            }
        }
        return std::nullopt;
    }
    bool Close(std::optional<std::size_t> selected) {
        // The selector lambda hands back the fixed selection every time it is called.
        return CloseSelectedConnection(port_, List(), closer_, [selected] { return selected; });
    }

    const TcpEndpointRow connection_{kTcpStateEstablished, AddressFromOctets(10, 0, 0, 1),
                                     PortField(5000),      AddressFromOctets(192, 0, 2, 7),
                                     PortField(443),       0};
    FakeWindowPort port_;
    FakeConnectionCloser closer_;
    FakeEndpointSource endpoints_;
    FakeReverseResolver resolver_;
    FakeServiceNames services_;
    FakeProcessSource processes_;
    // Declared after the fakes it is built from, because members are initialized in declaration
    // order.
    ConnectionMonitor monitor_{{endpoints_, resolver_, services_, processes_}};
};

TEST_F(CloseConnectionTest, ClosesTheSelectedConnectionOnlyAfterYes) {
    ASSERT_EQ(List().Count(), 2u);
    const auto tcp = RowWhere(true);
    ASSERT_TRUE(tcp);

    // The answer No must leave the closer untouched and the list unchanged, while the question is
    // still recorded exactly once.
    port_.answers = {ResultNo};
    EXPECT_FALSE(Close(tcp));
    EXPECT_TRUE(closer_.calls.empty());
    EXPECT_EQ(List().Count(), 2u);
    ASSERT_EQ(port_.messages.size(), 1u);
    EXPECT_EQ(port_.messages[0], kQuestion);

    port_.answers = {ResultYes};
    EXPECT_TRUE(Close(tcp));
    ASSERT_EQ(closer_.calls.size(), 1u);
    // The close request carries the shown connection's own addresses and ports, with the state set
    // to kTcpStateDeleteTcb.
    const MibTcpRow expected{kTcpStateDeleteTcb, connection_.dwLocalAddr, connection_.dwLocalPort,
                             connection_.dwRemoteAddr, connection_.dwRemotePort};
    EXPECT_EQ(closer_.calls[0], expected);
    EXPECT_EQ(List().Count(), 1u);
    EXPECT_FALSE(RowWhere(true));
}

TEST_F(CloseConnectionTest, TheRowSelectedAfterTheQuestionCounts) {
    // Nothing selected any more, a UDP endpoint selected, a row that has gone meanwhile.
    for (const std::optional<std::size_t> selected :
         {std::optional<std::size_t>(), RowWhere(false), std::optional<std::size_t>(7)}) {
        // Each case answers Yes, so only the selection decides the outcome, and none of the three
        // may reach the closer.
        port_.answers = {ResultYes};
        EXPECT_FALSE(Close(selected));
    }
    EXPECT_TRUE(closer_.calls.empty());
    EXPECT_EQ(List().Count(), 2u);
}

TEST_F(CloseConnectionTest, AFailedCloseIsReportedAndKeepsTheRow) {
    const struct {
        std::uint32_t result;
        std::string message;  // empty: the system's text for the code
    } cases[] = {
        {ENOENT, "Die Verbindung besteht nicht mehr"},
        {EPERM, ""},
    };
    // The EPERM row has no message of its own in the table, so only its code is compared.
    for (const auto& c : cases) {
        closer_.result = c.result;
        port_.answers = {ResultYes};
        try {
            Close(RowWhere(true));
            // Reached only if Close returned instead of throwing.
            ADD_FAILURE() << "no error for " << c.result;
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.Code(), c.result);
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(error.what()), c.message);
            }
        }
        // A failed close leaves both rows in the list.
        EXPECT_EQ(List().Count(), 2u);
    }
}

// The command follows the state each row stands for: a text that reads like another state (as
// after a close that failed, which leaves the row's record at 12 until the next refresh) does
// not change it.
TEST_F(CloseConnectionTest, TheCommandFollowsTheRowsStateNotItsText) {
    const auto tcp = RowWhere(true);
    const auto udp = RowWhere(false);
    ASSERT_TRUE(tcp && udp);
    EXPECT_TRUE(CloseCommandFor(List(), tcp, closer_).enabled);
    EXPECT_FALSE(CloseCommandFor(List(), udp, closer_).enabled);
    EXPECT_FALSE(CloseCommandFor(List(), std::nullopt, closer_).enabled);

    // The established row shows another state's text: still established.
    List().SetSubItem(*tcp, SubItemOf(kStatusColumn), "ABHÖREN");
    EXPECT_TRUE(CloseCommandFor(List(), tcp, closer_).enabled);

    // The UDP row shows the established text: still no TCP connection.
    List().SetSubItem(*udp, SubItemOf(kStatusColumn), "HERGESTELLT");
    EXPECT_FALSE(CloseCommandFor(List(), udp, closer_).enabled);

    // A close that failed leaves the row showing "HERGESTELLT" with the state 12: nothing to
    // close any more until the next refresh tells the real state.
    List().SetSubItem(*tcp, SubItemOf(kStatusColumn), "HERGESTELLT");
    // This failed close is what leaves the row behind. Afterwards the command stays off, even
    // though the text still reads as established.
    closer_.result = EPERM;
    port_.answers = {ResultYes};
    EXPECT_THROW(Close(tcp), PlatformError);
    ASSERT_EQ(List().Text(*tcp, kStatusColumn), "HERGESTELLT");
    EXPECT_FALSE(CloseCommandFor(List(), tcp, closer_).enabled);
}

TEST(CloseIpv6Connection, AnIpv6RowIsClosedByItsOwnAddressesAndARefusalKeepsIt) {
    Tcp6EndpointRow connection;
    connection.ucLocalAddr[0] = 0x20;
    connection.ucLocalAddr[15] = 1;
    connection.dwLocalScopeId = 0;
    connection.dwLocalPort = PortField(5000);
    connection.ucRemoteAddr[0] = 0xFE;
    connection.ucRemoteAddr[1] = 0x80;
    connection.ucRemoteAddr[15] = 2;
    connection.dwRemoteScopeId = 4;
    connection.dwRemotePort = PortField(443);
    connection.dwState = kTcpStateEstablished;
    FakeEndpointSource endpoints;
    // The IPv4 snapshot is empty, so the single row comes from the IPv6 snapshot.
    endpoints.PushTcp(TcpEndpointSnapshot{{}, false});
    endpoints.PushTcp6(Tcp6EndpointSnapshot{{connection}, false});
    FakeReverseResolver resolver;
    FakeServiceNames services;
    FakeProcessSource processes;
    ConnectionMonitor monitor{{endpoints, resolver, services, processes}};
    monitor.switches.byName = false;
    monitor.UpdateConnectionList(true);
    ASSERT_EQ(monitor.List().Count(), 1u);

    FakeWindowPort port;
    FakeConnectionCloser closer;
    const auto close = [&] {
        return CloseSelectedConnection(port, monitor.List(), closer,
                                       [] { return std::optional<std::size_t>(0); });
    };
    // A platform that cannot close IPv6 connections says so; the row stays.
    closer.result = 50;
    port.answers = {ResultYes};
    EXPECT_THROW(close(), PlatformError);
    EXPECT_EQ(monitor.List().Count(), 1u);
    EXPECT_TRUE(closer.calls.empty()) << "no IPv4 key is made up for an IPv6 row";

    closer.result = 0;
    port.answers = {ResultYes};
    EXPECT_TRUE(close());
    // The failed attempt was recorded as well, so the successful request is entry 1 of the two.
    ASSERT_EQ(closer.calls6.size(), 2u);
    EXPECT_EQ(closer.calls6[1].dwState, kTcpStateDeleteTcb);
    EXPECT_EQ(closer.calls6[1].localAddr, (Ipv6Address{connection.ucLocalAddr, 0}));
    // Each address keeps its own scope id: 0 on the local side and 4 on the remote side.
    EXPECT_EQ(closer.calls6[1].remoteAddr, (Ipv6Address{connection.ucRemoteAddr, 4}));
    EXPECT_EQ(closer.calls6[1].dwLocalPort, PortField(5000));
    EXPECT_EQ(closer.calls6[1].dwRemotePort, PortField(443));
    EXPECT_TRUE(monitor.List().Empty());
}

}  // namespace
}  // namespace konnexa
