// The traffic figures of the IP Helper endpoint source: through functions that act like a
// system's per-connection statistics (switched on per connection, refused without an
// administrator, or missing), and through the running system's own.

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <tcpestats.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/windows/ip_helper_endpoint_source.h"
#include "winsock_loopback.h"

namespace konnexa {
namespace {

using ConnectionKey = std::tuple<DWORD, DWORD, DWORD, DWORD>;

// Builds the key from both endpoints only, leaving out dwState, so a connection keeps one key
// through its state changes and a later row with the same addresses and ports maps to the same
// entries in every map of FakeSystem.
ConnectionKey KeyOf(const MIB_TCPROW& row) {
    return {row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort};
}

// A system's TCP table and per-connection statistics; each call is counted.
struct FakeSystem {
    // The rows that FakeTcpTable hands out, in this order; the statistics fakes also answer
    // ERROR_NOT_FOUND for any key that is not in it.
    std::vector<MIB_TCPROW> table;
    // What switching collection on answers when it does not succeed: for every connection,
    // or for one.
    ULONG refusal = NO_ERROR;
    // Per-connection answers of the switch, looked at only when refusal is NO_ERROR, because the
    // global refusal is checked first.
    std::map<ConnectionKey, ULONG> refusals;
    // Calls of the switch per connection, and the calls that succeeded.
    std::map<ConnectionKey, int> asked;
    // Keys whose collection is on now; tests erase a key here to simulate collection that was
    // switched off behind the source's back.
    std::set<ConnectionKey> collecting;
    // Counts only the switches that got past every refusal and the listing check, while asked
    // counts every well-formed call.
    std::map<ConnectionKey, int> switchedOn;
    // Counts every call of FakeGetStatistics, including ones with bad parameters, so a zero means
    // the source never tried to read.
    int reads = 0;
    // The figures of a connection grow with each read of them: acknowledged bytes, received
    // bytes, and sent bytes with retransmissions counted twice.
    std::map<ConnectionKey, ULONG64> progress;
};
// Shared by the free fake functions, which need a global because they are handed over as plain
// function pointers; TcpTrafficTest::SetUp resets it before each test.
FakeSystem fakeSystem;

// Follows the two-call size protocol: a buffer that is too small gets the needed size and
// ERROR_INSUFFICIENT_BUFFER, so the caller can allocate and call again. The ordering flag is
// ignored, so rows come back in table order.
DWORD WINAPI FakeTcpTable(void* buffer, ULONG* size, BOOL) {
    // A 4-byte row count followed by the rows; with the four rows of SetUp and a 20-byte
    // MIB_TCPROW that is 4 + 4 × 20 = 84 bytes.
    const auto needed = static_cast<ULONG>(4 + fakeSystem.table.size() * sizeof(MIB_TCPROW));
    if (*size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    const auto count = static_cast<DWORD>(fakeSystem.table.size());
    // memcpy writes the count and rows without assuming the caller's buffer is aligned for them.
    std::memcpy(buffer, &count, sizeof count);
    std::memcpy(static_cast<char*>(buffer) + 4, fakeSystem.table.data(),
                fakeSystem.table.size() * sizeof(MIB_TCPROW));
    return NO_ERROR;
}

bool Listed(const ConnectionKey& key) {
    return std::any_of(fakeSystem.table.begin(), fakeSystem.table.end(),
                       [&](const MIB_TCPROW& row) { return KeyOf(row) == key; });
}

ULONG WINAPI FakeSetStatistics(void* row, int type, UCHAR* rw, ULONG rwVersion, ULONG rwSize,
                               ULONG offset) {
    // Accepts only the version-0 data record at offset 0, so any other call shape from the source
    // shows up as ERROR_INVALID_PARAMETER.
    if (row == nullptr || type != TcpConnectionEstatsData || rw == nullptr || rwVersion != 0 ||
        rwSize != sizeof(TCP_ESTATS_DATA_RW_v0) || offset != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    const ConnectionKey key = KeyOf(*static_cast<const MIB_TCPROW*>(row));
    // Counted before any refusal, so a refused switch still shows in asked; the refusal tests
    // depend on this to see whether a connection was asked again.
    ++fakeSystem.asked[key];
    if (fakeSystem.refusal != NO_ERROR) {
        return fakeSystem.refusal;
    }
    if (const auto refusal = fakeSystem.refusals.find(key); refusal != fakeSystem.refusals.end()) {
        return refusal->second;
    }
    // Simulates a connection that closed between the table read and the switch.
    if (!Listed(key)) {
        return ERROR_NOT_FOUND;
    }
    ++fakeSystem.switchedOn[key];
    // The same call switches on or off, depending on the flag written by the caller.
    if (reinterpret_cast<const TCP_ESTATS_DATA_RW_v0*>(rw)->EnableCollection) {
        fakeSystem.collecting.insert(key);
    } else {
        fakeSystem.collecting.erase(key);
    }
    return NO_ERROR;
}

ULONG WINAPI FakeGetStatistics(void* row, int type, UCHAR* rw, ULONG rwVersion, ULONG rwSize,
                               UCHAR* ros, ULONG, ULONG rosSize, UCHAR* rod, ULONG rodVersion,
                               ULONG rodSize) {
    ++fakeSystem.reads;
    // Input records (rw, rod) may be null, and each one given must have the exact size of its
    // version-0 record; ros must be empty.
    if (row == nullptr || type != TcpConnectionEstatsData || rwVersion != 0 || rodVersion != 0 ||
        (rw != nullptr && rwSize != sizeof(TCP_ESTATS_DATA_RW_v0)) ||
        (rod != nullptr && rodSize != sizeof(TCP_ESTATS_DATA_ROD_v0)) ||
        (ros != nullptr && rosSize != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    const ConnectionKey key = KeyOf(*static_cast<const MIB_TCPROW*>(row));
    if (!Listed(key)) {
        return ERROR_NOT_FOUND;
    }
    const bool collecting = fakeSystem.collecting.count(key) != 0;
    if (rw != nullptr) {
        // Reports whether collection is on, which lets the source notice that it was switched off.
        reinterpret_cast<TCP_ESTATS_DATA_RW_v0*>(rw)->EnableCollection = collecting;
    }
    if (rod != nullptr) {
        TCP_ESTATS_DATA_ROD_v0 figures{};
        if (collecting) {
            // Each read while collecting adds 1000, so the figures are cumulative. The first read
            // gives step 1000: acknowledged 1000, received 3000, DataBytesOut 2000. Tests expect
            // bytesSent 1000, which means the source's sent figure comes from ThruBytesAcked, not
            // DataBytesOut. progress is not reset when collection is switched on again.
            const ULONG64 step = fakeSystem.progress[key] += 1000;
            figures.ThruBytesAcked = step;
            figures.ThruBytesReceived = 3 * step;
            figures.DataBytesOut = 2 * step;
            figures.DataBytesIn = 3 * step;
        }
        // A connection that is not collecting gets an all-zero record but still NO_ERROR.
        std::memcpy(rod, &figures, sizeof figures);
    }
    return NO_ERROR;
}

MIB_TCPROW Row(DWORD state, std::uint16_t localPort, std::uint16_t remotePort) {
    MIB_TCPROW row{};
    row.dwState = state;
    row.dwLocalAddr = kLoopbackAddress;
    row.dwLocalPort = PortField(localPort);
    // A zero remote port stands for a listener, which also gets remote address 0.
    row.dwRemoteAddr = remotePort == 0 ? 0 : AddressFromOctets(192, 0, 2, 7);
    row.dwRemotePort = PortField(remotePort);
    return row;
}

EndpointTableFunctions Tables() {
    EndpointTableFunctions functions;
    // Only the TCP table is faked; the other members keep their defaults.
    functions.GetTcpTable = FakeTcpTable;
    return functions;
}

TcpStatisticsFunctions Statistics(bool get = true, bool set = true) {
    // Either function can be left null to simulate a system that does not export it.
    return {get ? FakeGetStatistics : nullptr, set ? FakeSetStatistics : nullptr};
}

const TcpEndpointRow& RowOnPort(const TcpEndpointSnapshot& snapshot, std::uint16_t localPort) {
    const auto found = std::find_if(
        snapshot.rows.begin(), snapshot.rows.end(),
        [&](const TcpEndpointRow& row) { return row.dwLocalPort == PortField(localPort); });
    // A missing row is recorded as a failure, and the first row is returned instead of end() so
    // the caller's next checks do not dereference past the end.
    EXPECT_NE(found, snapshot.rows.end()) << localPort;
    return found != snapshot.rows.end() ? *found : snapshot.rows.front();
}

// Totals the successful switches over all connections, for tests that compare before and after.
int SwitchedOnCount() {
    int count = 0;
    for (const auto& [key, times] : fakeSystem.switchedOn) {
        count += times;
    }
    return count;
}

class TcpTrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeSystem = {};
        // One row in each state the source has to tell apart: the tests expect figures only for
        // ESTAB and CLOSE_WAIT, and none for LISTEN and TIME_WAIT.
        fakeSystem.table = {
            Row(MIB_TCP_STATE_LISTEN, 80, 0),
            Row(MIB_TCP_STATE_ESTAB, 50000, 443),
            Row(MIB_TCP_STATE_CLOSE_WAIT, 50001, 443),
            Row(MIB_TCP_STATE_TIME_WAIT, 50002, 443),
        };
    }
};

TEST_F(TcpTrafficTest, ConnectedRowsCarryTheAcknowledgedAndReceivedBytes) {
    IpHelperEndpointSource source(Tables(), Statistics());
    // Not wanted: nothing is switched on or read.
    auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(std::none_of(tcp->rows.begin(), tcp->rows.end(),
                             [](const TcpEndpointRow& row) { return row.trafficKnown; }));
    // With traffic not wanted, the source must neither switch on nor read any connection.
    EXPECT_EQ(SwitchedOnCount() + fakeSystem.reads, 0);

    source.SetTrafficWanted(true);
    tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_EQ(source.Traffic(), TrafficAvailability::Available);
    for (const std::uint16_t port : {50000, 50001}) {
        const TcpEndpointRow& row = RowOnPort(*tcp, port);
        EXPECT_TRUE(row.trafficKnown) << port;
        EXPECT_EQ(row.bytesSent, 1000u) << port;
        EXPECT_EQ(row.bytesReceived, 3000u) << port;
    }
    // A listener and a closing connection have nothing to count.
    EXPECT_FALSE(RowOnPort(*tcp, 80).trafficKnown);
    EXPECT_FALSE(RowOnPort(*tcp, 50002).trafficKnown);
    // The switch is never even tried for the listener or the TIME_WAIT row.
    EXPECT_EQ(fakeSystem.switchedOn.count(KeyOf(fakeSystem.table[0])), 0u);
    EXPECT_EQ(fakeSystem.switchedOn.count(KeyOf(fakeSystem.table[3])), 0u);

    // The next read gives the figures as they are now.
    tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_EQ(RowOnPort(*tcp, 50000).bytesSent, 2000u);
    EXPECT_EQ(RowOnPort(*tcp, 50000).bytesReceived, 6000u);
}

TEST_F(TcpTrafficTest, EachConnectionIsSwitchedOnOnceWhileItLasts) {
    IpHelperEndpointSource source(Tables(), Statistics());
    source.SetTrafficWanted(true);
    for (int read = 0; read < 3; ++read) {
        ASSERT_TRUE(source.ReadTcpEndpoints().has_value());
    }
    EXPECT_EQ(fakeSystem.switchedOn,
              (std::map<ConnectionKey, int>{{KeyOf(fakeSystem.table[1]), 1},
                                            {KeyOf(fakeSystem.table[2]), 1}}));

    // A connection that closes is forgotten: one under the same key later is another one.
    const MIB_TCPROW gone = fakeSystem.table[1];
    // After this erase, table[1] is the CLOSE_WAIT row on 50001; the read that follows lets the
    // source drop the connection on 50000.
    fakeSystem.table.erase(fakeSystem.table.begin() + 1);
    ASSERT_TRUE(source.ReadTcpEndpoints().has_value());
    // The returning connection starts with collection off, as a new one would, so the source has
    // to switch it on a second time.
    fakeSystem.collecting.erase(KeyOf(gone));
    fakeSystem.table.push_back(gone);
    auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_EQ(fakeSystem.switchedOn[KeyOf(gone)], 2);
    EXPECT_TRUE(RowOnPort(*tcp, 50000).trafficKnown);

    // Switched off behind the source's back: that read has no figures, the next switches on.
    fakeSystem.collecting.erase(KeyOf(fakeSystem.table[1]));
    tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_FALSE(RowOnPort(*tcp, 50001).trafficKnown);
    tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(RowOnPort(*tcp, 50001).trafficKnown);
    EXPECT_EQ(fakeSystem.switchedOn[KeyOf(fakeSystem.table[1])], 2);

    // Not wanted any more, then wanted again: the connections are switched on anew.
    source.SetTrafficWanted(false);
    ASSERT_TRUE(source.ReadTcpEndpoints().has_value());
    const int before = SwitchedOnCount();
    source.SetTrafficWanted(true);
    ASSERT_TRUE(source.ReadTcpEndpoints().has_value());
    // Two connections, 50000 and 50001, are switched on again after traffic is wanted again; that
    // is two more than before.
    EXPECT_EQ(SwitchedOnCount(), before + 2);
}

TEST_F(TcpTrafficTest, WithoutFiguresTheRowsSayNothingAndTheSourceSaysWhy) {
    const struct {
        const char* what;
        TcpStatisticsFunctions functions;
        ULONG refusal;
        TrafficAvailability expected;
    } cases[] = {
        {"not an administrator", Statistics(), ERROR_ACCESS_DENIED,
         TrafficAvailability::NeedsAdministrator},
        {"refused by the system", Statistics(), ERROR_NOT_SUPPORTED,
         TrafficAvailability::NotSupported},
        {"no reading function", Statistics(false, true), NO_ERROR,
         TrafficAvailability::NotSupported},
        {"no switching function", Statistics(true, false), NO_ERROR,
         TrafficAvailability::NotSupported},
        {"neither function", Statistics(false, false), NO_ERROR, TrafficAvailability::NotSupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand because the cases share one test, so each case starts from a fresh
        // fakeSystem.
        SetUp();
        fakeSystem.refusal = c.refusal;
        IpHelperEndpointSource source(Tables(), c.functions);
        source.SetTrafficWanted(true);
        for (int read = 0; read < 2; ++read) {
            const auto tcp = source.ReadTcpEndpoints();
            ASSERT_TRUE(tcp.has_value());
            EXPECT_EQ(tcp->rows.size(), fakeSystem.table.size());
            EXPECT_TRUE(std::none_of(tcp->rows.begin(), tcp->rows.end(),
                                     [](const TcpEndpointRow& row) { return row.trafficKnown; }));
            EXPECT_EQ(source.Traffic(), c.expected);
        }
        // A refusal is taken once for all: no connection is asked again.
        EXPECT_EQ(fakeSystem.reads, 0);
        EXPECT_EQ(SwitchedOnCount(), 0);
        int asked = 0;
        for (const auto& [key, times] : fakeSystem.asked) {
            asked += times;
        }
        // A global refusal is met once, on the first connection asked, and then ends all asking
        // for this source. A missing function means nothing is asked at all.
        EXPECT_EQ(asked, c.refusal != NO_ERROR ? 1 : 0);
    }
}

TEST_F(TcpTrafficTest, AConnectionRefusedAloneIsNotAskedAgainWhileOneThatClosedIs) {
    IpHelperEndpointSource source(Tables(), Statistics());
    source.SetTrafficWanted(true);
    const ConnectionKey closed = KeyOf(fakeSystem.table[1]);
    const ConnectionKey refused = KeyOf(fakeSystem.table[2]);
    // The first closed between the table's read and the switch; the second is refused.
    fakeSystem.refusals = {{closed, ERROR_NOT_FOUND}, {refused, ERROR_INVALID_PARAMETER}};
    auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_FALSE(RowOnPort(*tcp, 50000).trafficKnown);
    EXPECT_FALSE(RowOnPort(*tcp, 50001).trafficKnown);

    fakeSystem.refusals.erase(closed);
    for (int read = 0; read < 2; ++read) {
        tcp = source.ReadTcpEndpoints();
        ASSERT_TRUE(tcp.has_value());
        EXPECT_TRUE(RowOnPort(*tcp, 50000).trafficKnown);
        EXPECT_FALSE(RowOnPort(*tcp, 50001).trafficKnown);
    }
    // Asked once while refused and once more after, then left alone because the switch succeeded.
    EXPECT_EQ(fakeSystem.asked[closed], 2);
    EXPECT_EQ(fakeSystem.asked[refused], 1);
    // A refusal of one connection says nothing of the others.
    EXPECT_EQ(source.Traffic(), TrafficAvailability::Available);
}

TEST(TcpTrafficSystem, TheSystemsStatisticsGiveFiguresOrAReasonAndNeverFailARead) {
    const LoopbackSockets sockets;
    ASSERT_TRUE(sockets.Ready());
    // Loads the real statistics functions the same way the default source does, so the test can
    // tell a missing export from a refusal.
    const IpHelperBinding binding;
    IpHelperEndpointSource source;
    source.SetTrafficWanted(true);
    std::optional<TcpEndpointSnapshot> tcp;
    // Twice: the first read switches the test's connection on, the second reads it.
    for (int read = 0; read < 2; ++read) {
        tcp = source.ReadTcpEndpoints();
        ASSERT_TRUE(tcp.has_value());
    }
    const TrafficAvailability availability = source.Traffic();
    // Without both exports the only answer that fits is NotSupported, whatever the access rights
    // are.
    const bool bound = binding.StatisticsFunctions().GetPerTcpConnectionEStats != nullptr &&
                       binding.StatisticsFunctions().SetPerTcpConnectionEStats != nullptr;
    if (!bound) {
        EXPECT_EQ(availability, TrafficAvailability::NotSupported);
    }
    // Finds the test's own loopback client connection, the one known to be established during both
    // reads.
    const auto connection = std::find_if(tcp->rows.begin(), tcp->rows.end(), [&](const auto& row) {
        return row.dwState == kTcpStateEstablished && row.dwLocalAddr == kLoopbackAddress &&
               row.dwLocalPort == PortField(sockets.clientPort) &&
               row.dwRemotePort == PortField(sockets.listenerPort);
    });
    if (availability == TrafficAvailability::Available) {
        ASSERT_NE(connection, tcp->rows.end());
        EXPECT_TRUE(connection->trafficKnown);
    } else {
        // When traffic is not available for any reason, no row may claim to have figures.
        EXPECT_TRUE(std::none_of(tcp->rows.begin(), tcp->rows.end(),
                                 [](const TcpEndpointRow& row) { return row.trafficKnown; }));
    }
    // Prints the outcome, since each of the three is a valid result on some system; the last
    // branch covers NeedsAdministrator.
    std::printf("traffic figures of this system: %s\n",
                availability == TrafficAvailability::Available      ? "available"
                : availability == TrafficAvailability::NotSupported ? "not supported"
                                                                    : "need an administrator");
}

}  // namespace
}  // namespace konnexa
