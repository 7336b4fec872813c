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
#include <vector>

#include "platform/windows/ip_helper_endpoint_source.h"
#include "winsock_loopback.h"

namespace konnexa {
namespace {

constexpr std::uint32_t kLoopback = 0x0100007F;

TEST(IpHelperEndpointSource, TheSystemBindsTheTableFunctions) {
    const IpHelperBinding binding;
    // Every system since the plain tables has them; the extended ones may be absent.
    EXPECT_TRUE(binding.HasGetTcpTable());
    EXPECT_TRUE(binding.HasGetUdpTable());
    EXPECT_EQ(binding.HasGetExtendedTcpTable(), binding.HasGetExtendedUdpTable());
}

TEST(IpHelperEndpointSource, ShowsTheTestsOwnLoopbackSockets) {
    const LoopbackSockets sockets;
    ASSERT_TRUE(sockets.Ready());
    IpHelperEndpointSource source;

    std::optional<TcpEndpointSnapshot> tcp;
    const auto has = [&](std::uint32_t state, std::uint16_t localPort, std::uint16_t remotePort) {
        return std::any_of(tcp->rows.begin(), tcp->rows.end(), [&](const TcpEndpointRow& row) {
            return row.dwState == state && row.dwLocalAddr == kLoopback &&
                   row.dwLocalPort == PortField(localPort) &&
                   row.dwRemotePort == PortField(remotePort) &&
                   (remotePort == 0 ? row.dwRemoteAddr == 0 : row.dwRemoteAddr == kLoopback);
        });
    };
    // Wine builds the table from the host's socket list, which other programs change while it
    // is read; a few reads give this test's rows whole.
    for (int attempt = 0; attempt < 20; ++attempt) {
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
        EXPECT_EQ(row.dwLocalPort >> 16, 0u);
        EXPECT_GE(row.dwState, kTcpStateClosed);
        EXPECT_LE(row.dwState, kTcpStateDeleteTcb);
    }

    const auto udp = source.ReadUdpEndpoints();
    ASSERT_TRUE(udp.has_value());
    EXPECT_TRUE(std::any_of(udp->rows.begin(), udp->rows.end(), [&](const UdpEndpointRow& row) {
        return row.dwLocalAddr == kLoopback && row.dwLocalPort == PortField(sockets.udpPort);
    }));
    EXPECT_EQ(tcp->OwnerPidsKnown, IpHelperBinding().HasGetExtendedTcpTable());
}

// Tables of the fake functions below; each call is counted.
struct FakeTables {
    std::vector<MIB_TCPROW_OWNER_MODULE> extendedTcp;
    std::vector<MIB_TCPROW> plainTcp;
    std::vector<MIB_UDPROW> plainUdp;
    DWORD extendedFailure = NO_ERROR;  // returned by the filling call when set
    bool growBetweenCalls = false;     // a row appears after the size query
    int extendedCalls = 0;
    int plainCalls = 0;
};
FakeTables fake;

template <typename Row, typename Count>
DWORD Fill(void* buffer, DWORD* size, std::size_t headerBytes, const std::vector<Row>& rows) {
    const DWORD needed = static_cast<DWORD>(headerBytes + rows.size() * sizeof(Row));
    if (*size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    const auto count = static_cast<Count>(rows.size());
    std::memcpy(buffer, &count, sizeof count);
    std::memcpy(static_cast<char*>(buffer) + headerBytes, rows.data(), rows.size() * sizeof(Row));
    return NO_ERROR;
}

DWORD WINAPI FakeExtendedTcp(void* buffer, DWORD* size, BOOL order, ULONG family, int tableClass,
                             ULONG) {
    ++fake.extendedCalls;
    if (!order || family != AF_INET || tableClass != TCP_TABLE_OWNER_MODULE_ALL) {
        return ERROR_INVALID_PARAMETER;
    }
    if (*size != 0 && fake.extendedFailure != NO_ERROR) {
        return fake.extendedFailure;
    }
    if (*size != 0 && fake.growBetweenCalls) {
        fake.extendedTcp.push_back(fake.extendedTcp.front());
    }
    return Fill<MIB_TCPROW_OWNER_MODULE, DWORD>(buffer, size, 8, fake.extendedTcp);
}

DWORD WINAPI FakePlainTcp(void* buffer, ULONG* size, BOOL order) {
    ++fake.plainCalls;
    if (!order) {
        return ERROR_INVALID_PARAMETER;
    }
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
        fake = {};
        MIB_TCPROW_OWNER_MODULE extended{};
        extended.dwState = MIB_TCP_STATE_ESTAB;
        extended.dwLocalAddr = kLoopback;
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
        fake.plainUdp = {MIB_UDPROW{kLoopback, PortField(53)}};
    }
};

TEST_F(IpHelperFallbackTest, TheExtendedTableGivesOwnerProcessIds) {
    IpHelperEndpointSource source({FakePlainTcp, FakeExtendedTcp, FakePlainUdp, nullptr});
    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->OwnerPidsKnown);
    ASSERT_EQ(tcp->rows.size(), 2u);
    EXPECT_EQ(tcp->rows[0], (TcpEndpointRow{kTcpStateEstablished, kLoopback, PortField(1234),
                                            AddressFromOctets(192, 0, 2, 7), PortField(80), 4711}));
    EXPECT_EQ(tcp->rows[1].dwLocalPort, PortField(1235));
    EXPECT_EQ(fake.extendedCalls, 2);  // size query and fill, no more
    EXPECT_EQ(fake.plainCalls, 0);
}

TEST_F(IpHelperFallbackTest, AFailingOrGrowingExtendedTableFallsBackToThePlainOne) {
    const struct {
        const char* what;
        DWORD failure;
        bool grow;
    } cases[] = {
        {"failure", ERROR_NOT_SUPPORTED, false},
        {"table grew between the calls", NO_ERROR, true},
    };
    for (const auto& c : cases) {
        SetUp();
        fake.extendedFailure = c.failure;
        fake.growBetweenCalls = c.grow;
        IpHelperEndpointSource source({FakePlainTcp, FakeExtendedTcp, FakePlainUdp, nullptr});
        const auto tcp = source.ReadTcpEndpoints();
        ASSERT_TRUE(tcp.has_value()) << c.what;
        EXPECT_FALSE(tcp->OwnerPidsKnown) << c.what;
        ASSERT_EQ(tcp->rows.size(), 1u) << c.what;
        EXPECT_EQ(tcp->rows[0], (TcpEndpointRow{kTcpStateListen, 0, PortField(22), 0, 0, 0}))
            << c.what;
        EXPECT_EQ(fake.extendedCalls, 2) << c.what;
        EXPECT_EQ(fake.plainCalls, 2) << c.what;
    }
}

TEST_F(IpHelperFallbackTest, WithoutTheExtendedFunctionsRowsComeWithoutOwners) {
    IpHelperEndpointSource source({FakePlainTcp, nullptr, FakePlainUdp, nullptr});
    const auto udp = source.ReadUdpEndpoints();
    ASSERT_TRUE(udp.has_value());
    EXPECT_FALSE(udp->OwnerPidsKnown);
    EXPECT_EQ(udp->rows, (std::vector<UdpEndpointRow>{{kLoopback, PortField(53), 0}}));

    fake.plainTcp.clear();  // an empty table is a successful read
    const auto tcp = source.ReadTcpEndpoints();
    ASSERT_TRUE(tcp.has_value());
    EXPECT_TRUE(tcp->rows.empty());
}

TEST_F(IpHelperFallbackTest, WithoutAnyFunctionNothingCanBeRead) {
    IpHelperEndpointSource source(EndpointTableFunctions{});
    EXPECT_FALSE(source.ReadTcpEndpoints().has_value());
    EXPECT_FALSE(source.ReadUdpEndpoints().has_value());

    // A failing extended table with no plain one to fall back on fails the read.
    fake.extendedFailure = ERROR_NOT_SUPPORTED;
    IpHelperEndpointSource failing({nullptr, FakeExtendedTcp, nullptr, nullptr});
    EXPECT_FALSE(failing.ReadTcpEndpoints().has_value());
}

}  // namespace
}  // namespace konnexa
