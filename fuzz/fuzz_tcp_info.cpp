// The traffic columns' figures from the attributes of a socket-diagnostics message: any run of
// attributes (cut short, overlong, of any type and length, the tcp_info of any kernel's size)
// gives figures taken from inside the tcp_info attribute, or none.
//
// Input: the attributes that follow the inet_diag_msg of one message.
#include <linux/inet_diag.h>
#include <linux/tcp.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz_check.h"
#include "platform/linux/diag_attributes.h"

using namespace konnexa;

namespace {

std::uint64_t FieldAt(std::span<const std::byte> info, std::size_t offset) {
    std::uint64_t value = 0;
    std::memcpy(&value, info.data() + offset, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto attributes = std::as_bytes(std::span(data, size));
    const auto info = FindDiagAttribute(attributes, INET_DIAG_INFO);
    if (info) {
        FuzzCheck(info->data() >= attributes.data() &&
                      info->data() + info->size() <= attributes.data() + attributes.size(),
                  "an attribute's payload lies inside the message");
    }

    const auto figures = TcpTrafficOf(attributes);
    constexpr std::size_t kReceivedEnd = offsetof(tcp_info, tcpi_bytes_received) + 8;
    constexpr std::size_t kRetransmittedEnd = offsetof(tcp_info, tcpi_bytes_retrans) + 8;
    FuzzCheck(figures.has_value() == (info && info->size() >= kReceivedEnd),
              "figures exactly when the tcp_info reaches the received bytes");
    if (!figures) {
        return 0;
    }
    FuzzCheck(figures->bytesReceived == FieldAt(*info, offsetof(tcp_info, tcpi_bytes_received)),
              "the received bytes are the kernel's");
    if (info->size() >= kRetransmittedEnd) {
        FuzzCheck(figures->bytesSent <= FieldAt(*info, offsetof(tcp_info, tcpi_bytes_sent)),
                  "the sent bytes never exceed what was put on the wire");
    } else {
        FuzzCheck(figures->bytesSent == FieldAt(*info, offsetof(tcp_info, tcpi_bytes_acked)),
                  "an older kernel's sent bytes are the acknowledged ones");
    }
    return 0;
}
