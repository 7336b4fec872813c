#pragma once

#include <cstdint>

namespace konnexa {

// One IPv4 socket as the kernel lists it, before it becomes an endpoint row. Addresses and
// ports are already in the encoding of the endpoint rows.
struct KernelSocket {
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;
    std::uint32_t remoteAddr = 0;
    std::uint32_t remotePort = 0;
    // 0 when no file refers to the socket any more (TIME_WAIT, request sockets, orphans).
    std::uint64_t inode = 0;
    // The kernel's own state number (TCP_ESTABLISHED = 1 ... TCP_NEW_SYN_RECV = 12).
    std::uint8_t linuxState = 0;
    // A TCP socket's traffic in bytes of data, where the dump was asked for it and the kernel
    // had it.
    bool trafficKnown = false;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    // The socket's cookie in the socket-diagnostics dump; 0 where it was read from /proc.
    std::uint64_t cookie = 0;

    friend bool operator==(const KernelSocket&, const KernelSocket&) = default;
};

// The MIB state number of a Linux TCP state; 0 for a state the MIB numbering has no name for.
std::uint32_t MibTcpState(std::uint8_t linuxState);

// The identity of a TCP endpoint row: the cookie, else the inode. A request socket's (a
// connection the listener has not yet accepted) is 0: the connection gets a socket of its own
// when it is established, and is still the same connection.
std::uint64_t SocketIdentity(std::uint64_t cookie, std::uint64_t inode, std::uint8_t linuxState);

// A TCP connection's bytes of data received: the kernel counts the peer's FIN as one more byte
// once it has arrived, which the states after it show.
std::uint64_t DataBytesReceived(std::uint64_t bytesReceived, std::uint8_t linuxState);

// The address field of four address bytes in network order (as the kernel stores them).
std::uint32_t AddressFieldFromBytes(const void* networkOrderBytes);

// The four address bytes, in network order, of an address field.
void AddressFieldToBytes(std::uint32_t address, void* networkOrderBytes);

}  // namespace konnexa
