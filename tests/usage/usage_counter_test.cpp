#include "usage/usage_counter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace konnexa {
namespace {

constexpr std::uint32_t kCurl = 100;     // known by its full path
constexpr std::uint32_t kFirefox = 200;  // known by its file name only
constexpr std::uint32_t kGone = 300;     // ended before it was looked up
const std::string kCurlPath = "/usr/bin/curl";

// A TCP row of socket id with its traffic; the local port tells rows apart.
TcpEndpointRow Row(std::uint64_t id, std::uint32_t pid, std::uint64_t sent, std::uint64_t received,
                   std::uint32_t state = kTcpStateEstablished, std::uint16_t localPort = 40000) {
    TcpEndpointRow row{state,
                       AddressFromOctets(127, 0, 0, 1),
                       PortField(localPort),
                       AddressFromOctets(127, 0, 0, 1),
                       PortField(8080),
                       pid};
    row.bytesSent = sent;
    row.bytesReceived = received;
    row.trafficKnown = true;
    row.socketId = id;
    return row;
}

// An established IPv6 connection from ::1 port 45000.
Tcp6EndpointRow Row6(std::uint64_t id, std::uint32_t pid, std::uint64_t sent,
                     std::uint64_t received) {
    Tcp6EndpointRow row;
    row.dwState = kTcpStateEstablished;
    row.ucLocalAddr[15] = 1;
    row.dwLocalPort = PortField(45000);
    row.dwOwningPid = pid;
    row.trafficKnown = true;
    row.bytesSent = sent;
    row.bytesReceived = received;
    row.socketId = id;
    return row;
}

TcpEndpointRow Listener(std::uint32_t address, std::uint16_t port, std::uint32_t pid) {
    TcpEndpointRow row{kTcpStateListen, address, PortField(port), 0, 0, pid};
    row.trafficKnown = true;
    row.socketId = 1000 + port;
    return row;
}

ConnectionEnd End(std::uint64_t id, std::uint64_t sent, std::uint64_t received,
                  std::uint16_t localPort = 40000,
                  std::uint32_t ipv4 = AddressFromOctets(127, 0, 0, 1)) {
    ConnectionEnd end;
    end.socketId = id;
    end.bytesSent = sent;
    end.bytesReceived = received;
    end.localAddr[10] = 0xFF;
    end.localAddr[11] = 0xFF;
    for (std::size_t i = 0; i < 4; ++i) {
        end.localAddr[12 + i] = static_cast<std::uint8_t>(ipv4 >> (8 * i));
    }
    end.localPort = PortField(localPort);
    return end;
}

// Sent and received bytes.
using Figures = std::pair<std::uint64_t, std::uint64_t>;

class UsageCounting : public ::testing::Test {
protected:
    UsageCounting() {
        processes.Add(kCurl, {"curl", kCurlPath});
        processes.Add(kFirefox, {"firefox", ""});
        // The counting began before the connections of a test open: they count from zero.
        Refresh({});
    }

    // One refresh with these IPv4 rows (an empty IPv6 table) and ends, a second after the last.
    void Refresh(std::vector<TcpEndpointRow> rows, std::vector<ConnectionEnd> ends = {},
                 std::uint64_t lost = 0) {
        const TcpEndpointSnapshot tcp{std::move(rows), true};
        const Tcp6EndpointSnapshot tcp6{{}, true};
        UsageRefresh refresh{now += 1000, &tcp, &tcp6, {std::move(ends), lost}};
        counter.Refresh(refresh);
    }

    // Sent and received of a program, 0 0 when it has nothing.
    Figures TotalsOf(std::string_view program) const {
        const auto usage = counter.Program(program);
        return usage ? Figures(usage->bytesSent, usage->bytesReceived) : Figures(0, 0);
    }

    testing::FakeProcessSource processes;
    UsageCounter counter{processes};
    std::int64_t now = 0;
};

TEST_F(UsageCounting, TotalsOnlyGrowWhateverTheListingsDo) {
    struct Case {
        const char* what;
        std::vector<std::vector<TcpEndpointRow>> refreshes;
        Figures expected;
    };
    const std::vector<Case> cases = {
        {"figures that grow", {{Row(1, kCurl, 100, 10)}, {Row(1, kCurl, 250, 40)}}, {250, 40}},
        {"a connection that leaves the list",
         {{Row(1, kCurl, 100, 10)}, {Row(1, kCurl, 250, 40)}, {}, {}},
         {250, 40}},
        {"figures that fall, then rise past what was counted",
         {{Row(1, kCurl, 500, 50)}, {Row(1, kCurl, 20, 5)}, {Row(1, kCurl, 600, 70)}},
         {600, 70}},
        {"two connections of one program",
         {{Row(1, kCurl, 100, 10), Row(2, kCurl, 7, 3, kTcpStateEstablished, 40001)},
          {Row(2, kCurl, 9, 3, kTcpStateEstablished, 40001)}},
         {109, 13}},
        {"a row without figures",
         {{Row(1, kCurl, 100, 10)}, {[] {
              auto row = Row(1, kCurl, 0, 0);
              row.trafficKnown = false;
              return row;
          }()}},
         {100, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsageCounter fresh(processes);
        std::int64_t at = 0;
        const TcpEndpointSnapshot none{{}, true};
        const Tcp6EndpointSnapshot none6{{}, true};
        fresh.Refresh({at += 1000, &none, &none6, {}});
        for (const auto& rows : c.refreshes) {
            const TcpEndpointSnapshot tcp{rows, true};
            const Tcp6EndpointSnapshot tcp6{{}, true};
            fresh.Refresh({at += 1000, &tcp, &tcp6, {}});
        }
        const auto usage = fresh.Program(kCurlPath);
        ASSERT_TRUE(usage.has_value());
        EXPECT_EQ(Figures(usage->bytesSent, usage->bytesReceived), c.expected);
    }
}

TEST_F(UsageCounting, ConnectionsOpenWhenTheCountingBeginsCountOnlyWhatTheyMoveAfter) {
    Tcp6EndpointRow open6 = Row6(80, kFirefox, 9000, 900);
    // A counting that begins again (a restart) over connections that have moved much already.
    UsageCounter restarted(processes);
    std::int64_t at = 0;
    const auto refresh = [&](std::vector<TcpEndpointRow> rows, const Tcp6EndpointSnapshot* tcp6,
                             std::vector<ConnectionEnd> ends = {}) {
        const TcpEndpointSnapshot tcp{std::move(rows), true};
        restarted.Refresh({at += 1000, &tcp, tcp6, {std::move(ends), 0}});
    };
    const Tcp6EndpointSnapshot withOpen6{{open6}, true};
    refresh({Row(1, kCurl, 5000, 700)}, nullptr);
    ASSERT_TRUE(restarted.Program(kCurlPath));
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesSent, 0u) << "its past is not counted";
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesReceived, 0u);
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesSentBefore, 5000u) << "but known";
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesReceivedBefore, 700u);
    EXPECT_TRUE(restarted.Programs().empty());
    EXPECT_TRUE(restarted.TakeDeltas().empty());
    refresh({Row(1, kCurl, 5100, 710), Row(2, kCurl, 30, 3, kTcpStateEstablished, 40001)}, nullptr);
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesSent, 130u) << "growth, and a new one from 0";
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesReceived, 13u);
    // Its end counts to its final figures from the same base.
    refresh({Row(2, kCurl, 30, 3, kTcpStateEstablished, 40001)}, nullptr, {End(1, 5200, 720)});
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesSent, 230u);
    EXPECT_EQ(restarted.Program(kCurlPath)->bytesReceived, 23u);
    // A table read for the first time later (IPv6 was not read) takes its base then.
    refresh({}, &withOpen6);
    open6.bytesSent += 50;
    const Tcp6EndpointSnapshot grown6{{open6}, true};
    refresh({}, &grown6);
    EXPECT_EQ(restarted.Program("firefox")->bytesSent, 50u);
    EXPECT_EQ(restarted.Program("firefox")->bytesReceived, 0u);
}

TEST_F(UsageCounting, AClosedConnectionAddsItsFinalFiguresOnce) {
    Refresh({Row(1, kCurl, 1000, 500)});
    Refresh({}, {End(1, 1500, 800)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(1500, 800));

    // Its TIME_WAIT row (no owner, no figures), the same end told again, a later listing with
    // figures of before: nothing more.
    auto timeWait = Row(1, 0, 0, 0, kTcpStateTimeWait);
    timeWait.trafficKnown = false;
    Refresh({timeWait}, {End(1, 1500, 800)});
    Refresh({Row(1, kCurl, 1000, 500)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(1500, 800));
    EXPECT_EQ(TotalsOf(kUsageProgramSystem), Figures(0, 0));
}

TEST_F(UsageCounting, ThePeersFinLeavesTheEndWhereAStateShowedIt) {
    // Listed after the peer's FIN: the source's figures are data alone, the end's hold the FIN.
    Refresh({Row(1, kCurl, 300, 500, kTcpStateCloseWait)});
    Refresh({}, {End(1, 300, 501)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(300, 500));

    // Never listed after it: the end's figure is all there is, and may hold that one byte.
    Refresh({Row(2, kFirefox, 10, 20)});
    Refresh({}, {End(2, 10, 21)});
    EXPECT_EQ(TotalsOf("firefox"), Figures(10, 21));
}

TEST_F(UsageCounting, BothSidesOfThisMachinesOwnConnectionTellTheDataWithoutTheFin) {
    const std::uint32_t loopback = AddressFromOctets(127, 0, 0, 1);
    // The client on port 40000 sent 300 bytes, the server on 8080 sent 5000; each received the
    // other's data and its FIN.
    auto client = End(70, 300, 5001, 40000);
    auto server = End(71, 5000, 301, 8080);
    client.remoteAddr = server.localAddr;
    client.remotePort = server.localPort;
    server.remoteAddr = client.localAddr;
    server.remotePort = client.localPort;
    Refresh({Listener(loopback, 8080, kCurl), Row(70, kFirefox, 300, 5000)});
    Refresh({Listener(loopback, 8080, kCurl)}, {client});
    EXPECT_EQ(TotalsOf("firefox"), Figures(300, 5000)) << "its end waits for the other side's";
    Refresh({Listener(loopback, 8080, kCurl)}, {server});
    EXPECT_EQ(TotalsOf("firefox"), Figures(300, 5000));
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(5000, 300));

    // An end whose other side never shows counts its own figures a second later.
    auto lonely = End(72, 10, 21, 40001);
    lonely.remoteAddr = server.localAddr;
    lonely.remotePort = PortField(9999);
    Refresh({Row(72, kFirefox, 10, 20, kTcpStateEstablished, 40001)});
    Refresh({}, {lonely});
    EXPECT_EQ(TotalsOf("firefox"), Figures(310, 5020));
    Refresh({});
    EXPECT_EQ(TotalsOf("firefox"), Figures(310, 5021));
}

TEST_F(UsageCounting, AConnectionBetweenTwoRefreshesCountsUnderTheListenerThatAcceptedIt) {
    const std::uint32_t loopback = AddressFromOctets(127, 0, 0, 1);
    struct Case {
        const char* what;
        TcpEndpointRow listener;
        ConnectionEnd end;
        std::string program;
    };
    const std::vector<Case> cases = {
        {"a listener on its address", Listener(loopback, 8080, kCurl), End(50, 7, 9, 8080),
         kCurlPath},
        {"a listener on every address", Listener(0, 8080, kFirefox), End(51, 7, 9, 8080),
         "firefox"},
        {"no listener on its port", Listener(loopback, 8080, kCurl), End(52, 7, 9, 40123),
         std::string(kUsageProgramUnassigned)},
        {"a listener on another address", Listener(AddressFromOctets(127, 0, 0, 2), 8080, kCurl),
         End(53, 7, 9, 8080), std::string(kUsageProgramUnassigned)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsageCounter fresh(processes);
        const TcpEndpointSnapshot tcp{{c.listener}, true};
        const Tcp6EndpointSnapshot tcp6{{}, true};
        fresh.Refresh({1000, &tcp, &tcp6, {{c.end}, 0}});
        ASSERT_EQ(fresh.Programs().size(), 1u);
        EXPECT_EQ(fresh.Programs().front().program, c.program);
        EXPECT_EQ(fresh.Programs().front().bytesSent, 7u);
        EXPECT_EQ(fresh.Programs().front().bytesReceived, 9u);
    }

    // An IPv6 listener on :: takes the IPv4 connections of its port as well.
    Tcp6EndpointRow listener6;
    listener6.dwState = kTcpStateListen;
    listener6.dwLocalPort = PortField(9090);
    listener6.dwOwningPid = kCurl;
    const TcpEndpointSnapshot tcp{{}, true};
    const Tcp6EndpointSnapshot tcp6{{listener6}, true};
    counter.Refresh({1000, &tcp, &tcp6, {{End(60, 1, 2, 9090)}, 0}});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(1, 2));
}

TEST_F(UsageCounting, EndpointsWithoutAKnownOwnerCountUnderTheSystemOnceTheirOwnerFailsToShow) {
    const auto unowned = [](std::uint64_t sent) {
        return std::vector<TcpEndpointRow>{Row(1, 0, sent, 1),
                                           Row(2, kGone, 20, 2, kTcpStateEstablished, 40001)};
    };
    // An owner may show a refresh late (a connection waiting to be accepted, or opened since
    // the owners were looked up): the figures wait for it.
    // The process that is gone before it could be looked up counts at once.
    Refresh(unowned(10));
    Refresh(unowned(12));
    EXPECT_EQ(TotalsOf(kUsageProgramSystem), Figures(20, 2));
    Refresh(unowned(12));
    EXPECT_EQ(TotalsOf(kUsageProgramSystem), Figures(32, 3));

    // An owner that shows after that takes what the connection moves from then on.
    Refresh({Row(1, kFirefox, 15, 1)});
    Refresh({Row(1, kFirefox, 40, 4)});
    EXPECT_EQ(TotalsOf(kUsageProgramSystem), Figures(32, 3));
    EXPECT_EQ(TotalsOf("firefox"), Figures(28, 3));

    // One that shows in time takes all.
    Refresh({Row(4, 0, 50, 5, kTcpStateEstablished, 40004)});
    Refresh({Row(4, kCurl, 60, 6, kTcpStateEstablished, 40004)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(60, 6));

    // A table that tells no owners at all.
    const TcpEndpointSnapshot tcp{{Row(3, kCurl, 5, 5, kTcpStateEstablished, 40002)}, false};
    const Tcp6EndpointSnapshot tcp6{{}, true};
    for (int i = 0; i < 3; ++i) {
        counter.Refresh({now += 1000, &tcp, &tcp6, {}});
    }
    EXPECT_EQ(TotalsOf(kUsageProgramSystem), Figures(37, 8));
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(60, 6));
}

TEST_F(UsageCounting, AConnectionThatEndsBeforeItsOwnerShowsCountsAsOneNeverListed) {
    const std::uint32_t loopback = AddressFromOctets(127, 0, 0, 1);
    Refresh({Listener(loopback, 8080, kCurl), Row(5, 0, 0, 40, kTcpStateEstablished, 8080),
             Row(6, 0, 0, 70, kTcpStateEstablished, 40006)});
    Refresh({Listener(loopback, 8080, kCurl)}, {End(5, 9, 41, 8080), End(6, 3, 70, 40006)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(9, 41));
    EXPECT_EQ(TotalsOf(kUsageProgramUnassigned), Figures(3, 70));
    EXPECT_EQ(TotalsOf(kUsageProgramSystem), Figures(0, 0));
}

TEST_F(UsageCounting, ANewSocketOnTheAddressesOfAnEndedOneCountsApart) {
    Refresh({Row(1, kCurl, 1000, 100)});
    // The same addresses and ports, another socket of another program, with figures from 0.
    Refresh({Row(2, kFirefox, 300, 30)}, {End(1, 1200, 120)});
    Refresh({Row(2, kFirefox, 400, 40)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(1200, 120));
    EXPECT_EQ(TotalsOf("firefox"), Figures(400, 40));

    // Without identities (a system that gives none) the owner is part of the connection.
    auto before = Row(0, kCurl, 50, 5, kTcpStateEstablished, 41000);
    auto after = Row(0, kFirefox, 8, 1, kTcpStateEstablished, 41000);
    Refresh({before});
    Refresh({after});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(1250, 125));
    EXPECT_EQ(TotalsOf("firefox"), Figures(408, 41));
}

TEST_F(UsageCounting, RatesComeFromTheLastTwoRefreshes) {
    Refresh({Row(1, kCurl, 0, 0)});
    now += 1000;  // two seconds to the next refresh
    Refresh({Row(1, kCurl, 4000, 1000)});
    auto usage = counter.Program(kCurlPath);
    ASSERT_TRUE(usage.has_value());
    EXPECT_DOUBLE_EQ(usage->sentPerSecond, 2000.0);
    EXPECT_DOUBLE_EQ(usage->receivedPerSecond, 500.0);

    Refresh({Row(1, kCurl, 4000, 1000)});
    usage = counter.Program(kCurlPath);
    EXPECT_DOUBLE_EQ(usage->sentPerSecond, 0.0);
    EXPECT_EQ(usage->bytesSent, 4000u);
}

TEST_F(UsageCounting, DeltasHandOnWhatEachProgramMovedSinceTheLastTake) {
    Refresh({Row(1, kCurl, 100, 10), Row(2, kFirefox, 5, 0, kTcpStateEstablished, 40001)});
    Refresh({Row(1, kCurl, 150, 10), Row(2, kFirefox, 5, 0, kTcpStateEstablished, 40001)},
            {End(99, 3, 4, 50000)});
    EXPECT_THAT(
        counter.TakeDeltas(),
        ::testing::UnorderedElementsAre(UsageDelta{kCurlPath, 150, 10}, UsageDelta{"firefox", 5, 0},
                                        UsageDelta{std::string(kUsageProgramUnassigned), 3, 4}));
    EXPECT_THAT(counter.TakeDeltas(), ::testing::IsEmpty());

    Refresh({Row(1, kCurl, 170, 11)});
    EXPECT_THAT(counter.TakeDeltas(), ::testing::ElementsAre(UsageDelta{kCurlPath, 20, 1}));
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(170, 11)) << "taking leaves the totals";
}

TEST_F(UsageCounting, LostEndsAreCountedAndTheLastListingStands) {
    Refresh({Row(1, kCurl, 100, 10)});
    Refresh({}, {}, 3);
    Refresh({}, {}, 2);
    EXPECT_EQ(counter.LostEnds(), 5u);
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(100, 10));
}

TEST_F(UsageCounting, ConnectionsAreRememberedUntilTheirEndCanNoLongerCome) {
    Refresh({Row(1, kCurl, 100, 10)});
    // Tables that could not be read forget nothing: the end still finds its owner.
    for (int i = 0; i < 3; ++i) {
        counter.Refresh({now += 1000, nullptr, nullptr, {}});
    }
    Refresh({}, {End(1, 200, 20)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(200, 20));

    // Connections that left the tables are forgotten some seconds later, not before: an end
    // that comes late still finds its connection.
    Refresh({Row(2, kCurl, 1, 1), Row(3, kCurl, 1, 1, kTcpStateEstablished, 40001)});
    EXPECT_GE(counter.KnownConnections(), 2u);
    const TcpEndpointSnapshot noTcp{{}, true};
    const Tcp6EndpointSnapshot noTcp6{{}, true};
    for (int i = 0; i < 4; ++i) {
        counter.Refresh({now += 100, &noTcp, &noTcp6, {}});
    }
    Refresh({}, {End(2, 5, 5, 40000)});
    EXPECT_EQ(TotalsOf(kCurlPath), Figures(206, 26)) << "counted once";
    for (int i = 0; i < 10; ++i) {
        Refresh({});
    }
    EXPECT_EQ(counter.KnownConnections(), 0u);

    // A family whose table is not read (IPv6 switched off) keeps its connections.
    const Tcp6EndpointRow row6 = Row6(77, kFirefox, 64, 0);
    const TcpEndpointSnapshot none{{}, true};
    const Tcp6EndpointSnapshot tcp6{{row6}, true};
    counter.Refresh({now += 1000, &none, &tcp6, {}});
    for (int i = 0; i < 3; ++i) {
        counter.Refresh({now += 1000, &none, nullptr, {}});
    }
    ConnectionEnd end6;
    end6.socketId = 77;
    end6.localAddr = row6.ucLocalAddr;
    end6.bytesSent = 80;
    counter.Refresh({now += 1000, &none, nullptr, {{end6}, 0}});
    EXPECT_EQ(TotalsOf("firefox"), Figures(80, 0));
}

}  // namespace
}  // namespace konnexa
