#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace konnexa {

// The payload of the first attribute of the given type in a run of rtattr, as the kernel
// appends them to a socket-diagnostics message; nothing when it is missing or the run is
// malformed.
std::optional<std::span<const std::byte>> FindDiagAttribute(std::span<const std::byte> attributes,
                                                            std::uint16_t type);

// Bytes of data a TCP connection has sent and received, from the tcp_info attribute
// (INET_DIAG_INFO) of its message.
struct TcpTrafficFigures {
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

// The figures of a message's attributes; nothing when the attribute is missing or comes from a
// kernel whose tcp_info is too short to hold them. Data sent is the data put on the wire less
// its retransmissions where the kernel counts them; an older kernel's tcp_info has only the
// bytes the peer acknowledged, which count the SYN of the side that opened the connection.
std::optional<TcpTrafficFigures> TcpTrafficOf(std::span<const std::byte> attributes);

}  // namespace konnexa
