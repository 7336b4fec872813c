#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ipv6_address.h"
#include "texts/tables.h"

namespace konnexa {

// TCP states in the numbering every source delivers (the MIB-II tcpConnState values).
inline constexpr std::uint32_t kTcpStateClosed = 1;
inline constexpr std::uint32_t kTcpStateListen = 2;
inline constexpr std::uint32_t kTcpStateSynSent = 3;
inline constexpr std::uint32_t kTcpStateSynRcvd = 4;
inline constexpr std::uint32_t kTcpStateEstablished = 5;
inline constexpr std::uint32_t kTcpStateFinWait1 = 6;
inline constexpr std::uint32_t kTcpStateFinWait2 = 7;
inline constexpr std::uint32_t kTcpStateCloseWait = 8;
inline constexpr std::uint32_t kTcpStateClosing = 9;
inline constexpr std::uint32_t kTcpStateLastAck = 10;
inline constexpr std::uint32_t kTcpStateTimeWait = 11;
inline constexpr std::uint32_t kTcpStateDeleteTcb = 12;

// Addresses are 32-bit values in network byte order: the first number of the dotted form is
// the least significant byte, so 127.0.0.1 is 0x0100007F. Ports are 16-bit values in network
// byte order in the low half of a 32-bit field: port 80 is 0x5000.
struct TcpEndpointRow {
    std::uint32_t dwState = 0;
    std::uint32_t dwLocalAddr = 0;
    std::uint32_t dwLocalPort = 0;
    std::uint32_t dwRemoteAddr = 0;
    std::uint32_t dwRemotePort = 0;
    std::uint32_t dwOwningPid = 0;
    // The connection's traffic so far: bytes the peer has acknowledged and bytes received.
    // Filled only by a source that has the figures and was asked for them
    // (EndpointTableSource::SetTrafficWanted); trafficKnown tells whether it did.
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    bool trafficKnown = false;
    // The kernel's identity of the socket, which tells a new connection from an earlier one
    // with the same addresses and ports; 0 where the system gives none, and then the addresses,
    // ports and owner are all there is to tell connections apart.
    std::uint64_t socketId = 0;

    friend bool operator==(const TcpEndpointRow&, const TcpEndpointRow&) = default;
};

struct UdpEndpointRow {
    std::uint32_t dwLocalAddr = 0;
    std::uint32_t dwLocalPort = 0;
    std::uint32_t dwOwningPid = 0;

    friend bool operator==(const UdpEndpointRow&, const UdpEndpointRow&) = default;
};

// The IPv6 rows mirror the platform's IPv6 tables: 16 address bytes in network order with the
// zone (scope id) of each address, ports and states encoded as in the IPv4 rows.
struct Tcp6EndpointRow {
    Ipv6Bytes ucLocalAddr{};
    std::uint32_t dwLocalScopeId = 0;
    std::uint32_t dwLocalPort = 0;
    Ipv6Bytes ucRemoteAddr{};
    std::uint32_t dwRemoteScopeId = 0;
    std::uint32_t dwRemotePort = 0;
    std::uint32_t dwState = 0;
    std::uint32_t dwOwningPid = 0;
    // As in TcpEndpointRow.
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    bool trafficKnown = false;
    std::uint64_t socketId = 0;

    friend bool operator==(const Tcp6EndpointRow&, const Tcp6EndpointRow&) = default;
};

struct Udp6EndpointRow {
    Ipv6Bytes ucLocalAddr{};
    std::uint32_t dwLocalScopeId = 0;
    std::uint32_t dwLocalPort = 0;
    std::uint32_t dwOwningPid = 0;

    friend bool operator==(const Udp6EndpointRow&, const Udp6EndpointRow&) = default;
};

// One read of an endpoint table: the rows in the source's order (ascending by local address,
// local port, remote address, remote port, each compared in host byte order) and whether the
// rows carry their owning process ids.
template <typename Row>
struct EndpointSnapshot {
    std::vector<Row> rows;
    bool OwnerPidsKnown = false;
};

using TcpEndpointSnapshot = EndpointSnapshot<TcpEndpointRow>;
using UdpEndpointSnapshot = EndpointSnapshot<UdpEndpointRow>;
using Tcp6EndpointSnapshot = EndpointSnapshot<Tcp6EndpointRow>;
using Udp6EndpointSnapshot = EndpointSnapshot<Udp6EndpointRow>;

// German state names indexed by state value; entry 0 has no state.
using texts::TcpStateNames;

// The name of a state; values outside the table read as entry 0, "unbekannt".
std::string_view TcpStateName(std::uint32_t state);

// Dotted-quad text of an address in network byte order.
std::string FormatIPv4(std::uint32_t address);

// The address whose dotted form is a.b.c.d.
constexpr std::uint32_t AddressFromOctets(std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                          std::uint8_t d) {
    return std::uint32_t{a} | (std::uint32_t{b} << 8) | (std::uint32_t{c} << 16) |
           (std::uint32_t{d} << 24);
}

// 127.0.0.1, the address of this machine's own loopback connections.
inline constexpr std::uint32_t kLoopbackAddress = AddressFromOctets(127, 0, 0, 1);

// The displayed port number of a port field: its two low bytes swapped.
constexpr std::uint16_t PortNumber(std::uint32_t portField) {
    return static_cast<std::uint16_t>(((portField & 0xFFu) << 8) | ((portField >> 8) & 0xFFu));
}

// The port field of a port number.
constexpr std::uint32_t PortField(std::uint16_t port) {
    return ((std::uint32_t{port} & 0xFFu) << 8) | (std::uint32_t{port} >> 8);
}

// An address field as a number that orders like the dotted form (a.b.c.d as a*2^24 + ...).
constexpr std::uint32_t AddressOrderValue(std::uint32_t address) {
    return ((address & 0xFFu) << 24) | ((address & 0xFF00u) << 8) | ((address >> 8) & 0xFF00u) |
           (address >> 24);
}

}  // namespace konnexa
