/*
 * Finds one attribute by type among the rtattr records that follow a socket-diagnostics message,
 * and reads the TCP byte counters out of the tcp_info attribute. TcpTrafficOf builds on
 * FindDiagAttribute. It copies each field with memcpy because the payload need not be aligned.
 */
#include "platform/linux/diag_attributes.h"

#include <linux/inet_diag.h>
#include <linux/rtnetlink.h>
#include <linux/tcp.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace konnexa {

std::optional<std::span<const std::byte>> FindDiagAttribute(std::span<const std::byte> attributes,
                                                            std::uint16_t type) {
    while (attributes.size() >= sizeof(rtattr)) {
        rtattr header;
        std::memcpy(&header, attributes.data(), sizeof header);
        // A length shorter than the header would never move the walk forward, and one longer than
        // what remains would read past the end; either makes the whole run malformed.
        if (header.rta_len < sizeof header || header.rta_len > attributes.size()) {
            return std::nullopt;
        }
        if (header.rta_type == type) {
            return attributes.subspan(RTA_LENGTH(0), header.rta_len - RTA_LENGTH(0));
        }
        // RTA_ALIGN rounds up to 4 bytes, and the last attribute may lack its padding. The step is
        // therefore capped at what remains: rta_len 6 in 6 remaining bytes steps 6, not 8.
        attributes =
            attributes.subspan(std::min<std::size_t>(RTA_ALIGN(header.rta_len), attributes.size()));
    }
    return std::nullopt;
}

std::optional<TcpTrafficFigures> TcpTrafficOf(std::span<const std::byte> attributes) {
    const auto info = FindDiagAttribute(attributes, INET_DIAG_INFO);
    // Older kernels send a shorter tcp_info; the fields exist only where it reaches them.
    constexpr std::size_t kAcked = offsetof(tcp_info, tcpi_bytes_acked);
    constexpr std::size_t kReceived = offsetof(tcp_info, tcpi_bytes_received);
    if (!info || info->size() < kReceived + sizeof(std::uint64_t)) {
        return std::nullopt;
    }
    const auto field = [&info](std::size_t offset) {
        std::uint64_t value = 0;
        std::memcpy(&value, info->data() + offset, sizeof value);
        return value;
    };
    TcpTrafficFigures figures;
    figures.bytesReceived = field(kReceived);
    constexpr std::size_t kSent = offsetof(tcp_info, tcpi_bytes_sent);
    constexpr std::size_t kRetransmitted = offsetof(tcp_info, tcpi_bytes_retrans);
    if (info->size() >= kRetransmitted + sizeof(std::uint64_t)) {
        const std::uint64_t sent = field(kSent);
        const std::uint64_t retransmitted = field(kRetransmitted);
        // The kernel's bytes-sent figure includes retransmissions, so they are subtracted. The
        // result is held at zero so that an inconsistent pair cannot wrap around to a huge value.
        figures.bytesSent = sent >= retransmitted ? sent - retransmitted : 0;
    } else {
        figures.bytesSent = field(kAcked);
    }
    return figures;
}

}  // namespace konnexa
