#pragma once

#include <cstdint>

#include "platform/ipv6_address.h"

namespace konnexa {

// The five leading fields of a TCP endpoint row: the key of one connection and a state.
struct MibTcpRow {
    std::uint32_t dwState = 0;
    std::uint32_t dwLocalAddr = 0;
    std::uint32_t dwLocalPort = 0;
    std::uint32_t dwRemoteAddr = 0;
    std::uint32_t dwRemotePort = 0;

    friend bool operator==(const MibTcpRow&, const MibTcpRow&) = default;
};

// The key of one IPv6 TCP connection with its state, as the IPv6 table lists it.
struct MibTcp6Row {
    std::uint32_t dwState = 0;
    Ipv6Address localAddr;
    std::uint32_t dwLocalPort = 0;
    Ipv6Address remoteAddr;
    std::uint32_t dwRemotePort = 0;

    friend bool operator==(const MibTcp6Row&, const MibTcp6Row&) = default;
};

// Tears down one IPv4 TCP connection named by its addresses and ports when the row's state is
// kTcpStateDeleteTcb. Returns 0 on success, else a system error code for CheckPlatformResult.
class ConnectionCloser {
public:
    virtual ~ConnectionCloser() = default;

    virtual std::uint32_t SetTcpEntry(const MibTcpRow& row) = 0;
    // The same for an IPv6 connection; a platform that cannot close one returns its code for
    // a request that is not supported.
    virtual std::uint32_t SetTcp6Entry(const MibTcp6Row& row) = 0;

    // Whether the platform has a way to close an IPv6 connection at all, so that the window
    // can say so before anyone asks.
    virtual bool CanCloseIpv6() const = 0;
};

}  // namespace konnexa
