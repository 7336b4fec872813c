#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/endpoint_rows.h"
#include "platform/ipv6_address.h"

namespace konnexa {

// Sockets of the IPv6 family that carry IPv4 traffic, as the systems list them among their IPv6
// endpoints: an address in the mapped form ::ffff:a.b.c.d stands for the IPv4 address it holds,
// and :: beside such an address for 0.0.0.0. Each is an IPv4 row, as the IPv4 socket it talks
// to is.

// The IPv4 local and remote address fields.
struct Ipv4AddressPair {
    std::uint32_t local = 0;
    std::uint32_t remote = 0;
};

// The IPv4 addresses a socket of the IPv6 family with these addresses stands for, or nothing for
// a socket of IPv6 alone: each address must be mapped or ::. A socket with :: on both sides
// stands for one on 0.0.0.0 only where the caller knows that it takes IPv4 (a listener or
// only bound socket that is not IPv6-only).
std::optional<Ipv4AddressPair> Ipv4AddressesOf(const Ipv6Bytes& local, const Ipv6Bytes& remote,
                                               bool unspecifiedTakesIpv4);

// Whether such a socket is an endpoint of the IPv6 table: neither address is mapped. A socket
// on :: that takes IPv4 is one as well, besides its IPv4 endpoint on 0.0.0.0.
bool IsIpv6Endpoint(const Ipv6Bytes& local, const Ipv6Bytes& remote);

// The order of the endpoint snapshots: by local address and port, then remote ones, each in
// host order, then state and owner.
bool TcpRowBefore(const TcpEndpointRow& a, const TcpEndpointRow& b);
bool UdpRowBefore(const UdpEndpointRow& a, const UdpEndpointRow& b);

// Moves the rows of an IPv6 table that stand for IPv4 endpoints into the IPv4 rows, for a
// system whose tables do not tell whether a socket on :: takes IPv4 too: such a socket stays an
// IPv6 row alone. A row the IPv4 table already holds (same addresses and ports) is not added
// twice. The IPv4 rows are left in the snapshot order.
void MoveMappedRows(std::vector<Tcp6EndpointRow>& from, std::vector<TcpEndpointRow>& to);
void MoveMappedRows(std::vector<Udp6EndpointRow>& from, std::vector<UdpEndpointRow>& to);

}  // namespace konnexa
