/*
 * Translates the kernel's per-socket figures into the terms of the endpoint rows: Linux TCP states
 * to MIB state numbers, a row identity, bytes of data received and the byte order of IPv4 address
 * fields.
 */
#include "platform/linux/kernel_socket.h"

#include <netinet/tcp.h>

#include <cstring>

#include "platform/endpoint_rows.h"

namespace konnexa {

namespace {
// Request sockets carry this state while they wait in a listener's queue; <netinet/tcp.h>
// does not name it.
constexpr std::uint8_t kLinuxTcpNewSynRecv = 12;
}  // namespace

std::uint32_t MibTcpState(std::uint8_t linuxState) {
    switch (linuxState) {
        case TCP_ESTABLISHED:
            return kTcpStateEstablished;
        case TCP_SYN_SENT:
            return kTcpStateSynSent;
        case TCP_SYN_RECV:
        // A request socket waiting in a listener's queue is shown as SYN-received, like a classic
        // SYN_RECV socket.
        case kLinuxTcpNewSynRecv:
            return kTcpStateSynRcvd;
        case TCP_FIN_WAIT1:
            return kTcpStateFinWait1;
        case TCP_FIN_WAIT2:
            return kTcpStateFinWait2;
        case TCP_TIME_WAIT:
            return kTcpStateTimeWait;
        case TCP_CLOSE:
            return kTcpStateClosed;
        case TCP_CLOSE_WAIT:
            return kTcpStateCloseWait;
        case TCP_LAST_ACK:
            return kTcpStateLastAck;
        case TCP_LISTEN:
            return kTcpStateListen;
        case TCP_CLOSING:
            return kTcpStateClosing;
        default:
            // The endpoint source drops sockets given 0 here.
            return 0;
    }
}

std::uint64_t SocketIdentity(std::uint64_t cookie, std::uint64_t inode, std::uint8_t linuxState) {
    if (linuxState == kLinuxTcpNewSynRecv) {
        return 0;
    }
    // Netlink sockets carry a cookie; those read from /proc have cookie 0 and fall back to their
    // inode.
    return cookie != 0 ? cookie : inode;
}

std::uint64_t DataBytesReceived(std::uint64_t bytesReceived, std::uint8_t linuxState) {
    switch (linuxState) {
        case TCP_CLOSE_WAIT:
        case TCP_LAST_ACK:
        case TCP_CLOSING:
        case TCP_TIME_WAIT:
            // Takes off the FIN's byte: 101 becomes 100, while 0 stays 0 instead of wrapping to
            // the largest value.
            return bytesReceived > 0 ? bytesReceived - 1 : 0;
        default:
            return bytesReceived;
    }
}

std::uint32_t AddressFieldFromBytes(const void* networkOrderBytes) {
    std::uint8_t octets[4];
    std::memcpy(octets, networkOrderBytes, sizeof octets);
    return AddressFromOctets(octets[0], octets[1], octets[2], octets[3]);
}

void AddressFieldToBytes(std::uint32_t address, void* networkOrderBytes) {
    // The field's lowest byte is stored first, so 0x0100007F gives bytes 127, 0, 0, 1.
    const std::uint8_t octets[4] = {
        static_cast<std::uint8_t>(address & 0xFFu),
        static_cast<std::uint8_t>((address >> 8) & 0xFFu),
        static_cast<std::uint8_t>((address >> 16) & 0xFFu),
        static_cast<std::uint8_t>(address >> 24),
    };
    std::memcpy(networkOrderBytes, octets, sizeof octets);
}

}  // namespace konnexa
