#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/linux/kernel_socket.h"

namespace konnexa {

// One socket of the IPv6 family as the kernel lists it. Such a socket carries IPv4 traffic
// too unless it was made IPv6-only: the kernel then shows its IPv4 addresses in the mapped
// form ::ffff:a.b.c.d, and one bound to :: takes IPv4 connections for 0.0.0.0 as well.
struct Inet6Socket {
    std::array<std::uint8_t, 16> localAddr{};  // in network order
    std::uint32_t localPort = 0;               // in the encoding of the endpoint rows
    std::array<std::uint8_t, 16> remoteAddr{};
    std::uint32_t remotePort = 0;
    std::uint64_t inode = 0;
    std::uint8_t linuxState = 0;
    // The interface the socket is bound to (the zone of a link-local address); 0 for none.
    std::uint32_t interfaceIndex = 0;
    // As in KernelSocket.
    bool trafficKnown = false;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    // The socket takes IPv4 traffic (it is not IPv6-only). Only looked at for a socket whose
    // addresses are both ::, which without it would be an IPv6 endpoint alone.
    bool takesIpv4 = false;
    std::uint64_t cookie = 0;
};

// The IPv4 endpoint an IPv6 socket stands for: addresses in the mapped form become the IPv4
// addresses they hold, and a listener or unconnected socket bound to :: that takes IPv4
// becomes one bound to 0.0.0.0. Nothing for a socket of IPv6 alone.
std::optional<KernelSocket> Ipv4EndpointOf(const Inet6Socket& socket);

// Whether the socket is an endpoint of the IPv6 table: neither address is in the mapped form.
// A socket on :: that takes IPv4 is one too, besides its IPv4 endpoint on 0.0.0.0.
bool IsIpv6Endpoint(const Inet6Socket& socket);

// The 16 bytes of the mapped form of an IPv4 address field.
std::array<std::uint8_t, 16> MappedAddressBytes(std::uint32_t address);

}  // namespace konnexa
