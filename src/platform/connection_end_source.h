#pragma once

#include <cstdint>
#include <vector>

#include "platform/ipv6_address.h"

namespace konnexa {

// The final figures of one TCP connection that has ended: what it moved over its whole life.
struct ConnectionEnd {
    // The socket, as TcpEndpointRow::socketId named it while the connection was listed.
    std::uint64_t socketId = 0;
    // Bytes of data sent, without retransmissions.
    std::uint64_t bytesSent = 0;
    // Bytes of data received. The system counts the peer's FIN as one more byte once it has
    // arrived, and its final figures do not tell whether it did: that byte may be in here.
    std::uint64_t bytesReceived = 0;
    // The local endpoint (an IPv4 address in its mapped form, the port in the encoding of the
    // endpoint rows), which tells the listener that accepted the connection, and the remote one,
    // which on this machine's own connections tells the other side.
    Ipv6Bytes localAddr{};
    std::uint32_t localPort = 0;
    Ipv6Bytes remoteAddr{};
    std::uint32_t remotePort = 0;

    friend bool operator==(const ConnectionEnd&, const ConnectionEnd&) = default;
};

// The connections that ended since the last take, at most one entry per socket.
struct ConnectionEnds {
    std::vector<ConnectionEnd> ends;
    // Ends the system dropped since the last take because they came faster than they were
    // read; their connections keep the figures of their last listing.
    std::uint64_t lost = 0;
};

// Tells the final figures of TCP connections when the system closes them, also of those that
// open and close between two reads of the tables. A system without such notifications (this
// base) tells none: there a closed connection keeps the figures of its last listing.
class ConnectionEndSource {
public:
    virtual ~ConnectionEndSource() = default;

    // Starts listening, if it has not already; whether the source listens.
    virtual bool Start() { return false; }
    // What ended since the last take, which it forgets. The ends are kept until they are taken
    // (a refresh takes them), so none is lost between two refreshes.
    virtual ConnectionEnds TakeEnds() { return {}; }
};

}  // namespace konnexa
