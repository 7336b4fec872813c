#pragma once

#include "platform/connection_closer.h"

namespace konnexa {

// Tears down one IPv4 or IPv6 TCP connection through the kernel's socket-diagnostics interface
// (SOCK_DESTROY, which needs CAP_NET_ADMIN); the kernel sends the peer a reset. The socket is
// first looked up by its four key fields and destroyed by its cookie, so that a connection
// that has already gone can never take a listener on the same port with it. A connection
// accepted by (or made from) an IPv6 socket that also takes IPv4 is found there, under its
// IPv4-mapped addresses.
class NetlinkConnectionCloser : public ConnectionCloser {
public:
    // 0 when the connection was torn down; EINVAL for a row whose state is not
    // kTcpStateDeleteTcb; ENOENT when no such connection exists; EPERM without the
    // privilege; another errno when netlink fails.
    std::uint32_t SetTcpEntry(const MibTcpRow& row) override;
    // The same for an IPv6 connection, named by its own addresses and zone.
    std::uint32_t SetTcp6Entry(const MibTcp6Row& row) override;
    bool CanCloseIpv6() const override { return true; }
};

}  // namespace konnexa
