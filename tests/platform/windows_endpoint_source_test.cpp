// The IP Helper endpoint source: the running system's tables with sockets of the test's own on
// 127.0.0.1, and the choice between the extended and the plain tables through functions that
// act like a system's.

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/windows/ip_helper_endpoint_source.h"
#include "platform/windows/ip_helper_network_tables.h"
#include "winsock_loopback.h"

namespace konnexa {
namespace {

TEST(IpHelperEndpointSource, TheSystemBindsTheTableFunctions) {
    // A default-constructed binding looks up the table functions on the running system.
    const IpHelperBinding binding;
    // Every system since the plain tables has them; the extended ones may be absent.
    EXPECT_TRUE(binding.HasGetTcpTable());
    EXPECT_TRUE(binding.HasGetUdpTable());
    // The extended TCP and UDP functions are expected to be present or absent together.
    EXPECT_EQ(binding.HasGetExtendedTcpTable(), binding.HasGetExtendedUdpTable());
}

TEST(IpHelperEndpointSource, ShowsTheTestsOwnLoopbackSockets) {
    // The sockets are a listener, a client connected to it and its accepted side, and a UDP
    // socket, all on 127.0.0.1. Ready() tells whether they were all set up.
    const LoopbackSockets sockets;
    ASSERT_TRUE(sockets.Ready());
    IpHelperEndpointSource source;

    std::optional<TcpEndpointSnapshot> tcp;
    const auto has = [&](std::uint32_t state, std::uint16_t localPort, std::uint16_t remotePort) {
        return std::any_of(tcp->rows.begin(), tcp->rows.end(), [&](const TcpEndpointRow& row) {
            return row.dwState == state && row.dwLocalAddr == kLoopbackAddress &&
                   row.dwLocalPort == PortField(localPort) &&
                   row.dwRemotePort == PortField(remotePort) &&
                   (remotePort == 0 ? row.dwRemoteAddr == 0 : row.dwRemoteAddr == kLoopbackAddress);
        });
    };
    // Wine builds the table from the host's socket list, which other programs change while it
    // is read; a few reads give this test's rows whole.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The loop keeps the last read, so the checks below run on it even if all 20 attempts
        // missed a row.
        tcp = source.ReadTcpEndpoints();
        ASSERT_TRUE(tcp.has_value());
        if (has(kTcpStateListen, sockets.listenerPort, 0) &&
            has(kTcpStateEstablished, sockets.clientPort, sockets.listenerPort) &&
            has(kTcpStateEstablished, sockets.listenerPort, sockets.clientPort)) {
            break;
        }
        Sleep(50);
    }
    EXPECT_TRUE(has(kTcpStateListen, sockets.listenerPort, 0));
    EXPECT_TRUE(has(kTcpStateEstablished, sockets.clientPort, sockets.listenerPort));
    EXPECT_TRUE(has(kTcpStateEstablished, sockets.listenerPort, sockets.clientPort));
    // Ports sit in the low 16 bits; the system's order is ascending by address and port.
    for (const auto& row : tcp->rows) {
        // dwLocalPort holds the port in the low 16 bits, so the upper half must be zero.
        EXPECT_EQ(row.dwLocalPort >> 16, 0u);
        EXPECT_GE(row.dwState, kTcpStateClosed);
        EXPECT_LE(row.dwState, kTcpStateDeleteTcb);
    }

    const auto udp = source.ReadUdpEndpoints();
    ASSERT_TRUE(udp.has_value());
    EXPECT_TRUE(std::any_of(udp->rows.begin(), udp->rows.end(), [&](const UdpEndpointRow& row) {
        return row.dwLocalAddr == kLoopbackAddress && row.dwLocalPort == PortField(sockets.udpPort);
    }));
    // Owner pids are known exactly when the extended TCP function exists, as a fresh binding
    // reports.
    EXPECT_EQ(tcp->OwnerPidsKnown, IpHelperBinding().HasGetExtendedTcpTable());
}

// Tables of the fake functions below; each call is counted.
struct FakeTables {
    std::vector<MIB_TCPROW_OWNER_MODULE> extendedTcp;
    std::vector<MIB_TCPROW> plainTcp;
    std::vector<MIB_UDPROW> plainUdp;
    DWORD extendedFailure = NO_ERROR;  // returned by the filling call when set
    int growingFills = 0;              // a row appears before each of that many fills
    int extendedCalls = 0;
    int plainCalls = 0;
};
// The fakes are plain function pointers with no context to carry, so they share this global. Each
// fixture's SetUp resets it.
FakeTables fake;

template <typename Row, typename Count>
DWORD Fill(void* buffer, DWORD* size, std::size_t headerBytes, const std::vector<Row>& rows) {
    // The size is the header bytes plus the rows. For the extended table, with an 8-byte header,
    // two rows need 8 + 2 × sizeof(MIB_TCPROW_OWNER_MODULE).
    const DWORD needed = static_cast<DWORD>(headerBytes + rows.size() * sizeof(Row));
    // This follows the size-query convention: a buffer that is too small gets the needed size
    // written back and ERROR_INSUFFICIENT_BUFFER. Nothing is copied.
    if (*size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    const auto count = static_cast<Count>(rows.size());
    // The row count goes in the first sizeof(Count) bytes, and the rows start at headerBytes.
    std::memcpy(buffer, &count, sizeof count);
    std::memcpy(static_cast<char*>(buffer) + headerBytes, rows.data(), rows.size() * sizeof(Row));
    return NO_ERROR;
}

DWORD WINAPI FakeExtendedTcp(void* buffer, DWORD* size, BOOL order, ULONG family, int tableClass,
                             ULONG) {
    // The IPv6 table, read along with the IPv4 one, is not what these fakes count.
    if (family == AF_INET6) {
        // This returns before the counter, so extendedCalls counts IPv4 calls only.
        return ERROR_NOT_SUPPORTED;
    }
    // Every IPv4 call is counted, including the ones that are refused below.
    ++fake.extendedCalls;
    // Only an ordered IPv4 table of the owner-module class is served. Any other request is
    // refused, as a wrong argument would be.
    if (!order || family != AF_INET || tableClass != TCP_TABLE_OWNER_MODULE_ALL) {
        return ERROR_INVALID_PARAMETER;
    }
    // A size of 0 is the first size query, so a set failure hits only the filling calls, after a
    // query has succeeded.
    if (*size != 0 && fake.extendedFailure != NO_ERROR) {
        return fake.extendedFailure;
    }
    // Before a fill, a copy of the first row is added. The size from the last call is then one row
    // short, so Fill asks for more space. With growingFills = 2, the calls run: query; fill, which
    // grows to 3 and is refused; fill, which grows to 4 and is refused; fill, which succeeds with
    // 4 rows.
    if (*size != 0 && fake.growingFills > 0) {
        --fake.growingFills;
        fake.extendedTcp.push_back(fake.extendedTcp.front());
    }
    // Owner-module rows start at 8 bytes, which is where their 8-byte alignment places them after
    // the DWORD count.
    return Fill<MIB_TCPROW_OWNER_MODULE, DWORD>(buffer, size, 8, fake.extendedTcp);
}

DWORD WINAPI FakePlainTcp(void* buffer, ULONG* size, BOOL order) {
    // Plain TCP and plain UDP calls share one counter.
    ++fake.plainCalls;
    if (!order) {
        return ERROR_INVALID_PARAMETER;
    }
    // The size is copied through a DWORD so that the ULONG the signature takes can be handed to
    // Fill, and then it is written back.
    DWORD bytes = *size;
    const DWORD result = Fill<MIB_TCPROW, DWORD>(buffer, &bytes, 4, fake.plainTcp);
    *size = bytes;
    return result;
}

DWORD WINAPI FakePlainUdp(void* buffer, ULONG* size, BOOL order) {
    ++fake.plainCalls;
    if (!order) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD bytes = *size;
    const DWORD result = Fill<MIB_UDPROW, DWORD>(buffer, &bytes, 4, fake.plainUdp);
    *size = bytes;
    return result;
}

class IpHelperFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows below differ from table to table: ports 1234 and 1235 in the extended TCP
        // table, 22 in the plain TCP table, 53 in UDP. A result therefore shows which table it
        // came from.
        fake = {};
        MIB_TCPROW_OWNER_MODULE extended{};
        extended.dwState = MIB_TCP_STATE_ESTAB;
        extended.dwLocalAddr = kLoopbackAddress;
        extended.dwLocalPort = PortField(1234);
        extended.dwRemoteAddr = AddressFromOctets(192, 0, 2, 7);
        extended.dwRemotePort = PortField(80);
        extended.dwOwningPid = 4711;
        fake.extendedTcp = {extended, extended};
        fake.extendedTcp[1].dwLocalPort = PortField(1235);
        MIB_TCPROW plain{};
        plain.dwState = MIB_TCP_STATE_LISTEN;
        plain.dwLocalPort = PortField(22);
        fake.plainTcp = {plain};
        fake.plainUdp = {MIB_UDPROW{kLoopbackAddress, PortField(53)}};
    }
};

TEST_F(IpHelperFallbackTest, TheExtendedTableGivesOwnerProcessIds) {
    // Plain TCP, extended TCP and plain UDP are supplied. The fourth function is null.
    IpHelperEndpointSource source({FakePlainTcp, FakeExtendedTcp, FakePlainUdp, nullptr});
    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->OwnerPidsKnown);
    ASSERT_EQ(tcp->rows.size(), 2u);
    // MIB_TCP_STATE_ESTAB becomes kTcpStateEstablished, and the owning pid 4711 is carried over.
    // The module information is not part of the row.
    EXPECT_EQ(tcp->rows[0], (TcpEndpointRow{kTcpStateEstablished, kLoopbackAddress, PortField(1234),
                                            AddressFromOctets(192, 0, 2, 7), PortField(80), 4711}));
    EXPECT_EQ(tcp->rows[1].dwLocalPort, PortField(1235));
    // The first fill succeeds, so the source makes no retry and never calls a plain function.
    EXPECT_EQ(fake.extendedCalls, 2);  // size query and fill, no more
    EXPECT_EQ(fake.plainCalls, 0);
}

TEST_F(IpHelperFallbackTest, ATableThatGrewBeforeItsFillIsReadAgain) {
    fake.growingFills = 2;
    IpHelperEndpointSource source({FakePlainTcp, FakeExtendedTcp, FakePlainUdp, nullptr});
    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->OwnerPidsKnown);
    EXPECT_EQ(tcp->rows.size(), 4u);   // the two rows and the two that came during the read
    // This follows the trace at the fake's growth step. After two growths, the third fill fits the
    // 4 rows.
    EXPECT_EQ(fake.extendedCalls, 4);  // size query and three fills
    EXPECT_EQ(fake.plainCalls, 0);
}

TEST_F(IpHelperFallbackTest, AFailingOrGrowingExtendedTableFallsBackToThePlainOne) {
    const struct {
        const char* what;
        DWORD failure;
        int growingFills;
        int extendedCalls;
    } cases[] = {
        {"failure", ERROR_NOT_SUPPORTED, 0, 2},
        {"table grew before every fill", NO_ERROR, 1000, 4},
    };
    for (const auto& c : cases) {
        // The fixture runs SetUp once per test, so each case calls it again to reset the fakes.
        SetUp();
        fake.extendedFailure = c.failure;
        fake.growingFills = c.growingFills;
        IpHelperEndpointSource source({FakePlainTcp, FakeExtendedTcp, FakePlainUdp, nullptr});
        const auto tcp = source.ReadTcpEndpoints();
        ASSERT_TRUE(tcp.has_value()) << c.what;
        EXPECT_FALSE(tcp->OwnerPidsKnown) << c.what;
        ASSERT_EQ(tcp->rows.size(), 1u) << c.what;
        // A plain row has no remote endpoint in this setup, and its owner pid is 0.
        EXPECT_EQ(tcp->rows[0], (TcpEndpointRow{kTcpStateListen, 0, PortField(22), 0, 0, 0}))
            << c.what;
        EXPECT_EQ(fake.extendedCalls, c.extendedCalls) << c.what;
        EXPECT_EQ(fake.plainCalls, 2) << c.what;
    }
}

TEST_F(IpHelperFallbackTest, WithoutTheExtendedFunctionsRowsComeWithoutOwners) {
    IpHelperEndpointSource source({FakePlainTcp, nullptr, FakePlainUdp, nullptr});
    const auto udp = source.ReadUdpEndpoints();
    ASSERT_TRUE(udp.has_value());
    EXPECT_FALSE(udp->OwnerPidsKnown);
    // Without the extended function, the UDP rows get owner pid 0, and OwnerPidsKnown is false.
    EXPECT_EQ(udp->rows, (std::vector<UdpEndpointRow>{{kLoopbackAddress, PortField(53), 0}}));

    // Zero rows still take a query, which needs just the 4-byte header, and a fill that writes a
    // count of 0. The read succeeds with an empty table.
    fake.plainTcp.clear();  // an empty table is a successful read
    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->rows.empty());
}

TEST_F(IpHelperFallbackTest, WithoutAnyFunctionNothingCanBeRead) {
    IpHelperEndpointSource source(EndpointTableFunctions{});
    // With no IPv4 function at all, each IPv4 read gives no snapshot rather than an empty one.
    EXPECT_FALSE(source.ReadTcpEndpoints().has_value());
    EXPECT_FALSE(source.ReadUdpEndpoints().has_value());

    // A failing extended table with no plain one to fall back on fails the read.
    fake.extendedFailure = ERROR_NOT_SUPPORTED;
    // Only the extended TCP function is present, and its fill fails.
    IpHelperEndpointSource failing({nullptr, FakeExtendedTcp, nullptr, nullptr});
    EXPECT_FALSE(failing.ReadTcpEndpoints().has_value());
}

// IPv6 tables of the fake functions below.
struct FakeTables6 {
    std::vector<MIB_TCP6ROW_OWNER_PID> extendedTcp;
    std::vector<MIB_UDP6ROW_OWNER_PID> extendedUdp;
    std::vector<MIB_TCP6ROW> plainTcp;
    std::vector<MIB_UDP6ROW> plainUdp;
    // Only the TCP fake below reads this. The UDP fake never fails.
    DWORD extendedFailure = NO_ERROR;
    int extendedCalls = 0;
    int plainCalls = 0;
};
// Kept apart from the IPv4 fakes, so the two kinds of table can be combined in one source.
FakeTables6 fake6;

// The extended functions of a system: IPv6 tables of the PID class only.
DWORD WINAPI FakeExtendedTcp6(void* buffer, DWORD* size, BOOL order, ULONG family, int tableClass,
                              ULONG) {
    // This counts every call, including IPv4 requests that it refuses. A source that tries the
    // extended table for IPv4 as well therefore adds to this count.
    ++fake6.extendedCalls;
    // Only the ordered IPv6 table of the PID class is served. An AF_INET request is refused.
    if (!order || family != AF_INET6 || tableClass != TCP_TABLE_OWNER_PID_ALL) {
        return ERROR_INVALID_PARAMETER;
    }
    if (*size != 0 && fake6.extendedFailure != NO_ERROR) {
        return fake6.extendedFailure;
    }
    // PID-class rows need no more than DWORD alignment, so they start right after the 4-byte
    // count.
    return Fill<MIB_TCP6ROW_OWNER_PID, DWORD>(buffer, size, 4, fake6.extendedTcp);
}

DWORD WINAPI FakeExtendedUdp6(void* buffer, DWORD* size, BOOL order, ULONG family, int tableClass,
                              ULONG) {
    ++fake6.extendedCalls;
    if (!order || family != AF_INET6 || tableClass != UDP_TABLE_OWNER_PID) {
        return ERROR_INVALID_PARAMETER;
    }
    // The UDP fake checks the UDP_TABLE_OWNER_PID class and ignores extendedFailure.
    return Fill<MIB_UDP6ROW_OWNER_PID, DWORD>(buffer, size, 4, fake6.extendedUdp);
}

template <typename Row>
DWORD WINAPI FakePlain6(void* buffer, ULONG* size, BOOL order) {
    ++fake6.plainCalls;
    if (!order) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD bytes = *size;
    DWORD result = 0;
    // The row type chooses which plain table is served, so a single template provides both plain
    // IPv6 functions.
    if constexpr (std::is_same_v<Row, MIB_TCP6ROW>) {
        result = Fill<MIB_TCP6ROW, DWORD>(buffer, &bytes, 4, fake6.plainTcp);
    } else {
        result = Fill<MIB_UDP6ROW, DWORD>(buffer, &bytes, 4, fake6.plainUdp);
    }
    *size = bytes;
    return result;
}

// fe80::1, a link-local address, which the fixture pairs with a scope id.
Ipv6Bytes LinkLocal() {
    Ipv6Bytes bytes{};
    bytes[0] = 0xFE;
    bytes[1] = 0x80;
    bytes[15] = 1;
    return bytes;
}

// 2001:db8::80, an address from the documentation prefix.
Ipv6Bytes Documentation() {
    Ipv6Bytes bytes{};
    bytes[0] = 0x20;
    bytes[1] = 0x01;
    bytes[2] = 0x0D;
    bytes[3] = 0xB8;
    bytes[15] = 0x80;
    return bytes;
}

class IpHelperIpv6Test : public ::testing::Test {
protected:
    // Extended TCP holds one link-local row with scope 11 and owner 4711. Extended UDP holds an
    // unspecified address on port 5353 with owner 17. Plain TCP holds a listener on port 22, and
    // plain UDP a link-local address with scope 3 on port 546.
    void SetUp() override {
        fake6 = {};
        MIB_TCP6ROW_OWNER_PID extended{};
        std::memcpy(extended.ucLocalAddr, LinkLocal().data(), 16);
        extended.dwLocalScopeId = 11;
        extended.dwLocalPort = PortField(1234);
        std::memcpy(extended.ucRemoteAddr, Documentation().data(), 16);
        extended.dwRemotePort = PortField(443);
        extended.dwState = MIB_TCP_STATE_ESTAB;
        extended.dwOwningPid = 4711;
        fake6.extendedTcp = {extended};
        MIB_UDP6ROW_OWNER_PID udp{};
        udp.dwLocalPort = PortField(5353);
        udp.dwOwningPid = 17;
        fake6.extendedUdp = {udp};
        MIB_TCP6ROW plain{};
        plain.State = MIB_TCP_STATE_LISTEN;
        plain.dwLocalPort = PortField(22);
        fake6.plainTcp = {plain};
        MIB_UDP6ROW plainUdp{};
        // MIB_UDP6ROW names its address field dwLocalAddr, so the 16 bytes are copied through its
        // address.
        std::memcpy(&plainUdp.dwLocalAddr, LinkLocal().data(), 16);
        plainUdp.dwLocalScopeId = 3;
        plainUdp.dwLocalPort = PortField(546);
        fake6.plainUdp = {plainUdp};
    }

    // The IPv4 functions stay null. The tests that need them set them afterwards.
    static EndpointTableFunctions Functions(bool extended, bool plain) {
        EndpointTableFunctions functions;
        functions.GetExtendedTcpTable = extended ? FakeExtendedTcp6 : nullptr;
        functions.GetExtendedUdpTable = extended ? FakeExtendedUdp6 : nullptr;
        functions.GetTcp6Table = plain ? FakePlain6<MIB_TCP6ROW> : nullptr;
        functions.GetUdp6Table = plain ? FakePlain6<MIB_UDP6ROW> : nullptr;
        return functions;
    }
};

TEST_F(IpHelperIpv6Test, TheExtendedTablesGiveAddressesZonesAndOwners) {
    IpHelperEndpointSource source(Functions(true, true));
    const auto tcp = source.ReadTcp6Endpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->OwnerPidsKnown);
    Tcp6EndpointRow expected;
    expected.ucLocalAddr = LinkLocal();
    expected.dwLocalScopeId = 11;
    expected.dwLocalPort = PortField(1234);
    expected.ucRemoteAddr = Documentation();
    expected.dwRemotePort = PortField(443);
    // MIB_TCP_STATE_ESTAB becomes kTcpStateEstablished. The scope id and the owner are kept as
    // they are.
    expected.dwState = kTcpStateEstablished;
    expected.dwOwningPid = 4711;
    EXPECT_EQ(tcp->rows, std::vector<Tcp6EndpointRow>{expected});

    const auto udp = source.ReadUdp6Endpoints();
    ASSERT_TRUE(udp.has_value());
    // The expected row is the unspecified address, scope 0, port 5353 and owner 17.
    EXPECT_EQ(udp->rows, (std::vector<Udp6EndpointRow>{{{}, 0, PortField(5353), 17}}));
    // Both extended reads succeeded, so neither plain table was asked.
    EXPECT_EQ(fake6.plainCalls, 0);
}

TEST_F(IpHelperIpv6Test, WithoutTheExtendedTablesThePlainOnesGiveRowsWithoutOwners) {
    const struct {
        const char* what;
        bool extended;
        DWORD failure;
    } cases[] = {
        {"extended tables missing", false, NO_ERROR},
        {"extended table failing", true, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SetUp();
        fake6.extendedFailure = c.failure;
        IpHelperEndpointSource source(Functions(c.extended, true));
        const auto tcp = source.ReadTcp6Endpoints();
        ASSERT_TRUE(tcp.has_value()) << c.what;
        EXPECT_FALSE(tcp->OwnerPidsKnown) << c.what;
        ASSERT_EQ(tcp->rows.size(), 1u) << c.what;
        EXPECT_EQ(tcp->rows[0].dwState, kTcpStateListen) << c.what;
        EXPECT_EQ(tcp->rows[0].dwLocalPort, PortField(22)) << c.what;
        // Rows from a plain table carry owner pid 0.
        EXPECT_EQ(tcp->rows[0].dwOwningPid, 0u) << c.what;
    }
    IpHelperEndpointSource plainOnly(Functions(false, true));
    const auto udp = plainOnly.ReadUdp6Endpoints();
    ASSERT_TRUE(udp.has_value());
    // The plain UDP row keeps its link-local address and scope id 3, with owner 0.
    EXPECT_EQ(udp->rows, (std::vector<Udp6EndpointRow>{{LinkLocal(), 3, PortField(546), 0}}));
}

TEST_F(IpHelperIpv6Test, ASystemWithoutIpv6TablesListsNoIpv6Endpoints) {
    IpHelperEndpointSource none(EndpointTableFunctions{});
    // Unlike the IPv4 reads, which fail without functions, an IPv6 read without functions succeeds
    // with no rows.
    const auto tcp = none.ReadTcp6Endpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->rows.empty());
    ASSERT_TRUE(none.ReadUdp6Endpoints().has_value());

    // An extended table that fails with nothing to fall back on is a failed read.
    fake6.extendedFailure = ERROR_NOT_SUPPORTED;
    IpHelperEndpointSource failing(Functions(true, false));
    // The extended TCP function is present but fails, and no plain IPv6 function is left. That is
    // a failed read, not an empty one.
    EXPECT_FALSE(failing.ReadTcp6Endpoints().has_value());
}

TEST(IpHelperIpv6, TheSystemsTablesReadAndClosingAnIpv6ConnectionIsRefused) {
    const IpHelperBinding binding;
    IpHelperEndpointSource source;
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // A listener of the test's own on ::1, where the system has IPv6 sockets.
    const SOCKET listener = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    std::uint16_t port = 0;
    // On a system without IPv6 sockets, one of these steps fails, port stays 0 and the listing
    // check below is skipped.
    if (listener != INVALID_SOCKET) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        int length = sizeof address;
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener, 4) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin6_port);
        }
    }
    if (port != 0 && (binding.HasGetTcp6Table() || binding.HasGetExtendedTcpTable())) {
        std::optional<Tcp6EndpointSnapshot> tcp;
        bool listed = false;
        // Up to 20 reads 50 ms apart, stopping once the listener on ::1 appears.
        for (int attempt = 0; attempt < 20 && !listed; ++attempt) {
            tcp = source.ReadTcp6Endpoints();
            listed = tcp.has_value() &&
                     std::any_of(tcp->rows.begin(), tcp->rows.end(), [&](const auto& row) {
                         return row.dwLocalPort == PortField(port) &&
                                row.dwState == kTcpStateListen && IsIpv6Loopback(row.ucLocalAddr);
                     });
            if (!listed) {
                Sleep(50);
            }
        }
        EXPECT_TRUE(listed) << "the IPv6 table lists the test's listener on ::1";
    }
    if (listener != INVALID_SOCKET) {
        closesocket(listener);
    }
    // Sockets are released here, before the checks below, which need no socket of their own.
    WSACleanup();
    // Wine may lack the IPv6 tables; then they read as empty or fail, never crash.
    if (binding.HasGetTcp6Table() || binding.HasGetExtendedTcpTable()) {
        const auto tcp = source.ReadTcp6Endpoints();
        if (tcp.has_value()) {
            for (const Tcp6EndpointRow& row : tcp->rows) {
                // As in the IPv4 table, the port sits in the low 16 bits and the state in the
                // known range.
                EXPECT_EQ(row.dwLocalPort >> 16, 0u);
                EXPECT_GE(row.dwState, kTcpStateClosed);
                EXPECT_LE(row.dwState, kTcpStateDeleteTcb);
            }
        }
    }
    IpHelperConnectionCloser closer;
    MibTcp6Row row;
    row.dwState = kTcpStateDeleteTcb;
    // Asking to delete an IPv6 connection's control block is refused with ERROR_NOT_SUPPORTED.
    EXPECT_EQ(closer.SetTcp6Entry(row), static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
    // ... and says so beforehand, so that the window can disable its command.
    EXPECT_FALSE(closer.CanCloseIpv6());
}

// An IPv4 client of a dual-stack listener: the system lists the client's socket in the IPv4
// table and the accepted one in the IPv6 table with mapped addresses. Both are IPv4 rows; the
// listener stays on :: alone.
TEST_F(IpHelperIpv6Test, MappedRowsOfTheIpv6TablesAreIpv4Rows) {
    const Ipv6Bytes mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    // The fixture resets only fake6. The IPv4 fakes are reset here because this test uses them
    // too.
    fake = {};
    MIB_TCPROW client{};
    client.dwState = MIB_TCP_STATE_ESTAB;
    client.dwLocalAddr = kLoopbackAddress;
    client.dwLocalPort = PortField(50000);
    client.dwRemoteAddr = kLoopbackAddress;
    client.dwRemotePort = PortField(8080);
    fake.plainTcp = {client};
    fake.plainUdp = {MIB_UDPROW{kLoopbackAddress, PortField(53)}};

    MIB_TCP6ROW_OWNER_PID listener{};
    listener.dwLocalPort = PortField(8080);
    listener.dwState = MIB_TCP_STATE_LISTEN;
    listener.dwOwningPid = 10;
    MIB_TCP6ROW_OWNER_PID accepted = listener;
    std::memcpy(accepted.ucLocalAddr, mapped.data(), 16);
    std::memcpy(accepted.ucRemoteAddr, mapped.data(), 16);
    accepted.dwRemotePort = PortField(50000);
    accepted.dwState = MIB_TCP_STATE_ESTAB;
    // These go before the fixture's link-local row, so the IPv6 TCP table holds the listener, the
    // mapped accepted row and the link-local row.
    fake6.extendedTcp.insert(fake6.extendedTcp.begin(), {listener, accepted});
    MIB_UDP6ROW_OWNER_PID mappedUdp{};
    std::memcpy(mappedUdp.ucLocalAddr, mapped.data(), 16);
    mappedUdp.dwLocalPort = PortField(5353);
    mappedUdp.dwOwningPid = 9;
    // The UDP table now has the fixture's unspecified row on port 5353 with owner 17, followed by
    // a mapped row on the same port with owner 9.
    fake6.extendedUdp.push_back(mappedUdp);

    // FakeExtendedTcp6 refuses AF_INET, so the IPv4 TCP read falls back to the plain table. The
    // accepted row can reach the IPv4 result only from the IPv6 table.
    EndpointTableFunctions functions = Functions(true, true);
    functions.GetTcpTable = FakePlainTcp;
    functions.GetUdpTable = FakePlainUdp;
    // The accepted socket appears as a loopback IPv4 row with the owner 10 it had in the IPv6
    // table. The client comes from the plain table with owner 0.
    const std::vector<TcpEndpointRow> ipv4Tcp = {
        {kTcpStateEstablished, kLoopbackAddress, PortField(8080), kLoopbackAddress,
         PortField(50000), 10},
        {kTcpStateEstablished, kLoopbackAddress, PortField(50000), kLoopbackAddress,
         PortField(8080), 0},
    };
    // The plain row on port 53 has owner 0. The mapped row on 5353 brings its owner 9. The
    // unspecified row on 5353 stays in the IPv6 table.
    const std::vector<UdpEndpointRow> ipv4Udp = {{kLoopbackAddress, PortField(53), 0},
                                                 {kLoopbackAddress, PortField(5353), 9}};
    // The IPv6 tables keep only their non-mapped rows: the listener on :: and the link-local row
    // in TCP, and the unspecified row in UDP.
    const auto checkIpv6 = [&](const Tcp6EndpointSnapshot& tcp6, const Udp6EndpointSnapshot& udp6) {
        ASSERT_EQ(tcp6.rows.size(), 2u);
        EXPECT_TRUE(IsUnspecified(tcp6.rows[0].ucLocalAddr));
        EXPECT_EQ(tcp6.rows[0].dwState, kTcpStateListen);
        EXPECT_EQ(tcp6.rows[1].ucLocalAddr, LinkLocal());
        EXPECT_EQ(udp6.rows, (std::vector<Udp6EndpointRow>{{{}, 0, PortField(5353), 17}}));
    };

    // As the monitor reads: each IPv4 table, then its IPv6 one.
    IpHelperEndpointSource source(functions);
    const auto tcp = source.ReadTcpEndpoints();
    const auto tcp6 = source.ReadTcp6Endpoints();
    const auto udp = source.ReadUdpEndpoints();
    const auto udp6 = source.ReadUdp6Endpoints();
    ASSERT_TRUE(tcp && tcp6 && udp && udp6);
    EXPECT_EQ(tcp->rows, ipv4Tcp);
    EXPECT_EQ(udp->rows, ipv4Udp);
    checkIpv6(*tcp6, *udp6);

    // The IPv6 tables read on their own never show the mapped rows either.
    IpHelperEndpointSource alone(functions);
    // A fresh source that reads only the IPv6 tables also leaves the mapped rows out.
    const auto aloneTcp6 = alone.ReadTcp6Endpoints();
    const auto aloneUdp6 = alone.ReadUdp6Endpoints();
    ASSERT_TRUE(aloneTcp6 && aloneUdp6);
    checkIpv6(*aloneTcp6, *aloneUdp6);

    // An IPv6 table that cannot be read leaves the IPv4 rows as the IPv4 table has them.
    fake6.extendedFailure = ERROR_NOT_SUPPORTED;
    functions.GetTcp6Table = nullptr;
    IpHelperEndpointSource failing(functions);
    const auto partial = failing.ReadTcpEndpoints();
    ASSERT_TRUE(partial.has_value());
    // Without the IPv6 table, the IPv4 read has only the plain client row, and the accepted socket
    // is missing.
    EXPECT_EQ(partial->rows, std::vector<TcpEndpointRow>{ipv4Tcp[1]});
    EXPECT_FALSE(failing.ReadTcp6Endpoints().has_value());
}

// The same with the system's own sockets: an IPv4 client of a listener on :: that takes IPv4.
TEST(IpHelperIpv6, AnIpv4ClientOfADualStackListenerIsAnIpv4Row) {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // The destructor closes every socket and calls WSACleanup, so a failed ASSERT or a GTEST_SKIP
    // still releases them. Invalid sockets are pushed too and skipped there.
    struct Cleanup {
        std::vector<SOCKET> sockets;
        ~Cleanup() {
            for (const SOCKET socket : sockets) {
                if (socket != INVALID_SOCKET) {
                    closesocket(socket);
                }
            }
            WSACleanup();
        }
    } cleanup;
    const SOCKET listener = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    cleanup.sockets.push_back(listener);
    // IPV6_V6ONLY set to 0 lets the listener on :: accept IPv4 clients.
    const DWORD v6Only = 0;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    int length = sizeof address;
    if (listener == INVALID_SOCKET ||
        setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only),
                   sizeof v6Only) != 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        GTEST_SKIP() << "this system has no dual-stack sockets";
    }
    const std::uint16_t port = ntohs(address.sin6_port);
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    cleanup.sockets.push_back(client);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // kLoopbackAddress is assigned to s_addr as it is, the same value the rows' address fields are
    // compared with.
    target.sin_addr.s_addr = kLoopbackAddress;
    target.sin_port = htons(port);
    ASSERT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof target), 0);
    // connect has already succeeded, so accept takes the waiting connection.
    const SOCKET accepted = accept(listener, nullptr, nullptr);
    cleanup.sockets.push_back(accepted);
    ASSERT_NE(accepted, INVALID_SOCKET);
    sockaddr_in clientAddress{};
    int clientLength = sizeof clientAddress;
    ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&clientAddress), &clientLength), 0);
    const std::uint16_t clientPort = ntohs(clientAddress.sin_port);

    IpHelperEndpointSource source;
    std::optional<TcpEndpointSnapshot> tcp;
    std::optional<Tcp6EndpointSnapshot> tcp6;
    const auto hasIpv4 = [&](std::uint16_t localPort, std::uint16_t remotePort) {
        return std::any_of(tcp->rows.begin(), tcp->rows.end(), [&](const TcpEndpointRow& row) {
            return row.dwState == kTcpStateEstablished && row.dwLocalAddr == kLoopbackAddress &&
                   row.dwLocalPort == PortField(localPort) &&
                   row.dwRemoteAddr == kLoopbackAddress &&
                   row.dwRemotePort == PortField(remotePort);
        });
    };
    // The test's rows are whole when both IPv4 sides are listed and the listener stays on :: in
    // the IPv6 table.
    const auto listed = [&] {
        return hasIpv4(port, clientPort) && hasIpv4(clientPort, port) &&
               std::any_of(tcp6->rows.begin(), tcp6->rows.end(), [&](const Tcp6EndpointRow& row) {
                   return row.dwState == kTcpStateListen && row.dwLocalPort == PortField(port) &&
                          IsUnspecified(row.ucLocalAddr);
               });
    };
    // Wine builds the tables from the host's socket list, which other programs change while it
    // is read; a few reads give this test's rows whole.
    for (int attempt = 0; attempt < 20; ++attempt) {
        tcp = source.ReadTcpEndpoints();
        tcp6 = source.ReadTcp6Endpoints();
        ASSERT_TRUE(tcp && tcp6);
        if (listed()) {
            break;
        }
        Sleep(50);
    }
    EXPECT_TRUE(hasIpv4(port, clientPort)) << "the accepted socket, as an IPv4 row";
    EXPECT_TRUE(hasIpv4(clientPort, port)) << "the client";
    EXPECT_TRUE(listed()) << "the listener on ::";
    // No IPv6 row may carry a mapped address, whichever program owns it.
    for (const Tcp6EndpointRow& row : tcp6->rows) {
        EXPECT_FALSE(IsIpv4Mapped(row.ucLocalAddr) || IsIpv4Mapped(row.ucRemoteAddr))
            << FormatIPv6(row.ucLocalAddr) << " " << FormatIPv6(row.ucRemoteAddr);
    }
}

// A UDP socket of the IPv6 family bound to a mapped address is an IPv4 row.
TEST(IpHelperIpv6, AUdpSocketOnAMappedAddressIsAnIpv4Row) {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET udp = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    const DWORD v6Only = 0;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    const std::uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    std::memcpy(&address.sin6_addr, mapped, sizeof mapped);
    int length = sizeof address;
    // The chain stops at the first failing step, and bound is then false.
    const bool bound =
        udp != INVALID_SOCKET &&
        setsockopt(udp, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only),
                   sizeof v6Only) == 0 &&
        bind(udp, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(udp, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // When binding failed, port is only read here and not used, because the test is skipped below.
    const std::uint16_t port = ntohs(address.sin6_port);

    IpHelperEndpointSource source;
    std::optional<UdpEndpointSnapshot> ipv4;
    std::optional<Udp6EndpointSnapshot> ipv6;
    const auto listed = [&] {
        return std::any_of(ipv4->rows.begin(), ipv4->rows.end(), [&](const UdpEndpointRow& row) {
            return row.dwLocalAddr == kLoopbackAddress && row.dwLocalPort == PortField(port);
        });
    };
    // The loop does not run when the socket is not bound, and ipv4 then stays empty.
    for (int attempt = 0; bound && attempt < 20; ++attempt) {
        ipv4 = source.ReadUdpEndpoints();
        ipv6 = source.ReadUdp6Endpoints();
        ASSERT_TRUE(ipv4 && ipv6);
        if (listed()) {
            break;
        }
        Sleep(50);
    }
    // The socket and Winsock are released before GTEST_SKIP, which returns from the test.
    if (udp != INVALID_SOCKET) {
        closesocket(udp);
    }
    WSACleanup();
    if (!bound) {
        GTEST_SKIP() << "this system has no dual-stack sockets";
    }
    // The checks use the snapshots read while the socket was still open.
    EXPECT_TRUE(listed());
    // The mapped UDP socket must appear only in the IPv4 table.
    for (const Udp6EndpointRow& row : ipv6->rows) {
        EXPECT_FALSE(IsIpv4Mapped(row.ucLocalAddr)) << FormatIPv6(row.ucLocalAddr);
    }
}

}  // namespace
}  // namespace konnexa
