#pragma once

#include <cstdint>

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

// Tears down one IPv4 TCP connection named by its addresses and ports when the row's state is
// kTcpStateDeleteTcb. Returns 0 on success, else a system error code for CheckPlatformResult.
class ConnectionCloser {
public:
    virtual ~ConnectionCloser() = default;

    virtual std::uint32_t SetTcpEntry(const MibTcpRow& row) = 0;
};

}  // namespace konnexa
