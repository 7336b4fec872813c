// Sockets of the IPv6 family that talk IPv4, as a system lists them in its IPv6 tables, become
// IPv4 rows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/ipv6_literal.h"
#include "platform/mapped_ipv4_rows.h"

namespace konnexa {
namespace {

using testing::V6;

constexpr std::uint32_t kLoopback = AddressFromOctets(127, 0, 0, 1);
constexpr std::uint32_t kHere = AddressFromOctets(192, 0, 2, 5);

TEST(Ipv4AddressesOf, MappedAddressesAndTheirUnspecifiedPartnerStandForIpv4) {
    const struct {
        const char* local;
        const char* remote;
        bool unspecifiedTakesIpv4;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> ipv4;
    } cases[] = {
        {"::ffff:127.0.0.1", "::ffff:127.0.0.1", false, std::pair(kLoopback, kLoopback)},
        {"::ffff:192.0.2.5", "::ffff:127.0.0.1", false, std::pair(kHere, kLoopback)},
        // A listener bound to a mapped address has :: as its remote side.
        {"::ffff:127.0.0.1", "::", false, std::pair(kLoopback, 0u)},
        {"::", "::ffff:127.0.0.1", false, std::pair(0u, kLoopback)},
        // :: on both sides is IPv4 only where the socket is known to take it.
        {"::", "::", false, std::nullopt},
        {"::", "::", true, std::pair(0u, 0u)},
        // Anything else is IPv6 alone, a mixture included.
        {"::1", "::1", false, std::nullopt},
        {"::1", "::", true, std::nullopt},
        {"::ffff:127.0.0.1", "::1", false, std::nullopt},
        {"2001:db8::1", "::ffff:127.0.0.1", false, std::nullopt},
        // Compatible (::a.b.c.d) and translated (64:ff9b::a.b.c.d) forms are no mapped ones.
        {"::127.0.0.1", "::", false, std::nullopt},
        {"64:ff9b::7f00:1", "::", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto addresses = Ipv4AddressesOf(V6(c.local), V6(c.remote), c.unspecifiedTakesIpv4);
        const std::string what = std::string(c.local) + " " + c.remote;
        ASSERT_EQ(addresses.has_value(), c.ipv4.has_value()) << what;
        if (addresses) {
            EXPECT_EQ(FormatIPv4(addresses->local), FormatIPv4(c.ipv4->first)) << what;
            EXPECT_EQ(FormatIPv4(addresses->remote), FormatIPv4(c.ipv4->second)) << what;
        }
        // A socket is an IPv6 endpoint unless one of its addresses is mapped.
        EXPECT_EQ(IsIpv6Endpoint(V6(c.local), V6(c.remote)),
                  std::string(c.local).find("ffff") == std::string::npos &&
                      std::string(c.remote).find("ffff") == std::string::npos)
            << what;
    }
}

Tcp6EndpointRow Tcp6(const char* local, std::uint16_t localPort, const char* remote,
                     std::uint16_t remotePort, std::uint32_t state, std::uint32_t pid) {
    Tcp6EndpointRow row;
    row.ucLocalAddr = V6(local);
    row.dwLocalPort = PortField(localPort);
    row.ucRemoteAddr = V6(remote);
    row.dwRemotePort = PortField(remotePort);
    row.dwState = state;
    row.dwOwningPid = pid;
    return row;
}

TcpEndpointRow Tcp(std::uint32_t local, std::uint16_t localPort, std::uint32_t remote,
                   std::uint16_t remotePort, std::uint32_t state, std::uint32_t pid) {
    return {state, local, PortField(localPort), remote, PortField(remotePort), pid};
}

// An IPv4 client of a dual-stack listener: the client's socket is in the IPv4 table, the
// accepted one in the IPv6 table with mapped addresses, the listener on :: only.
TEST(MoveMappedRows, TheAcceptedSocketOfAnIpv4ClientBecomesAnIpv4Row) {
    const Tcp6EndpointRow listener = Tcp6("::", 8080, "::", 0, kTcpStateListen, 10);
    const Tcp6EndpointRow v6Client = Tcp6("::1", 50001, "::1", 8080, kTcpStateEstablished, 30);
    std::vector<Tcp6EndpointRow> ipv6 = {
        listener,
        Tcp6("::ffff:127.0.0.1", 8080, "::ffff:127.0.0.1", 50000, kTcpStateEstablished, 10),
        v6Client,
        Tcp6("::ffff:192.0.2.5", 8080, "::ffff:127.0.0.1", 49000, kTcpStateTimeWait, 0),
    };
    ipv6[1].bytesSent = 5;
    ipv6[1].bytesReceived = 7;
    ipv6[1].trafficKnown = true;
    std::vector<TcpEndpointRow> ipv4 = {
        Tcp(0, 135, 0, 0, kTcpStateListen, 4),
        Tcp(kLoopback, 50000, kLoopback, 8080, kTcpStateEstablished, 20),
    };

    MoveMappedRows(ipv6, ipv4);

    EXPECT_EQ(ipv6, (std::vector<Tcp6EndpointRow>{listener, v6Client}))
        << "the listener stays on :: alone, the IPv6 client stays IPv6";
    TcpEndpointRow accepted = Tcp(kLoopback, 8080, kLoopback, 50000, kTcpStateEstablished, 10);
    accepted.bytesSent = 5;
    accepted.bytesReceived = 7;
    accepted.trafficKnown = true;
    // In the order of the snapshots: by local address and port, then remote ones.
    EXPECT_EQ(ipv4, (std::vector<TcpEndpointRow>{
                        Tcp(0, 135, 0, 0, kTcpStateListen, 4),
                        accepted,
                        Tcp(kLoopback, 50000, kLoopback, 8080, kTcpStateEstablished, 20),
                        Tcp(kHere, 8080, kLoopback, 49000, kTcpStateTimeWait, 0),
                    }));
}

TEST(MoveMappedRows, ARowTheIpv4TableHoldsAlreadyIsNotAddedTwice) {
    std::vector<Tcp6EndpointRow> ipv6 = {
        Tcp6("::ffff:127.0.0.1", 8080, "::ffff:127.0.0.1", 50000, kTcpStateEstablished, 10)};
    std::vector<TcpEndpointRow> ipv4 = {
        Tcp(kLoopback, 8080, kLoopback, 50000, kTcpStateEstablished, 10)};
    const std::vector<TcpEndpointRow> before = ipv4;
    MoveMappedRows(ipv6, ipv4);
    EXPECT_TRUE(ipv6.empty());
    EXPECT_EQ(ipv4, before);

    // Tables without mapped rows stay as they are, in their own order.
    std::vector<Tcp6EndpointRow> plain = {Tcp6("::1", 1, "::", 0, kTcpStateListen, 1)};
    std::vector<TcpEndpointRow> unsorted = {Tcp(kHere, 2, 0, 0, kTcpStateListen, 1),
                                            Tcp(kLoopback, 1, 0, 0, kTcpStateListen, 1)};
    const auto plainBefore = plain;
    const auto unsortedBefore = unsorted;
    MoveMappedRows(plain, unsorted);
    EXPECT_EQ(plain, plainBefore);
    EXPECT_EQ(unsorted, unsortedBefore);
}

TEST(MoveMappedRows, UdpSocketsOnMappedAddressesBecomeIpv4Rows) {
    const Udp6EndpointRow any{V6("::"), 0, PortField(53), 7};
    const Udp6EndpointRow linkLocal{V6("fe80::1"), 2, PortField(546), 8};
    std::vector<Udp6EndpointRow> ipv6 = {
        any,
        Udp6EndpointRow{V6("::ffff:127.0.0.1"), 0, PortField(5353), 9},
        linkLocal,
        // Two sockets of two processes on one address and port are two rows.
        Udp6EndpointRow{V6("::ffff:192.0.2.5"), 0, PortField(67), 11},
    };
    std::vector<UdpEndpointRow> ipv4 = {{kHere, PortField(67), 12}, {kHere, PortField(68), 11}};
    MoveMappedRows(ipv6, ipv4);
    EXPECT_EQ(ipv6, (std::vector<Udp6EndpointRow>{any, linkLocal}));
    EXPECT_EQ(ipv4, (std::vector<UdpEndpointRow>{{kLoopback, PortField(5353), 9},
                                                 {kHere, PortField(67), 11},
                                                 {kHere, PortField(67), 12},
                                                 {kHere, PortField(68), 11}}));
}

}  // namespace
}  // namespace konnexa
