#pragma once

#include <linux/inet_diag.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/linux/owned_fd.h"

namespace konnexa {

// One message of a socket-diagnostics answer as the reader sees it.
struct SockDiagMessage {
    const std::byte* diag = nullptr;  // an inet_diag_msg of this request, else null
    std::size_t diagLength = 0;       // with its attributes
    bool ended = false;               // done or acknowledged; error holds the result
    bool malformed = false;
    int error = 0;
};

// Decodes the message at offset of a received datagram and moves offset past it. Messages
// whose sequence number is not the request's are answers to an earlier one and pass over.
SockDiagMessage DecodeSockDiagMessage(std::span<const std::byte> datagram, std::size_t& offset,
                                      std::uint32_t sequence);

// A netlink socket of the kernel's socket-diagnostics family: sends one inet_diag request at a
// time and reads the kernel's answers to it.
class SockDiagSocket {
public:
    // Opens and binds the socket; Error() tells whether that worked.
    SockDiagSocket();

    // 0 when the socket is ready, else the errno of the failed step.
    int Error() const { return error_; }

    // Sends one request of the given message type and netlink flags; 0 or an errno.
    int Send(std::uint16_t type, std::uint16_t flags, const inet_diag_req_v2& request);

    // Reads the answers to the last request and hands every inet_diag_msg to onMessage until
    // the kernel ends them (end of a dump, or an acknowledgement); an onMessage that takes a
    // second argument gets the message's attributes (a run of rtattr) with it. Returns 0, the
    // kernel's errno for the request, or the errno of a failed receive.
    template <typename OnMessage>
    int Receive(OnMessage&& onMessage) {
        for (;;) {
            const int received = ReceiveDatagram();
            if (received < 0) {
                return -received;
            }
            const std::span<const std::byte> datagram(buffer_.data(),
                                                      static_cast<std::size_t>(received));
            std::size_t offset = 0;
            while (offset < datagram.size()) {
                const SockDiagMessage message = DecodeSockDiagMessage(datagram, offset, sequence_);
                if (message.malformed) {
                    return EBADMSG;
                }
                if (message.ended) {
                    return message.error;
                }
                if (message.diag != nullptr) {
                    inet_diag_msg diag;
                    std::memcpy(&diag, message.diag, sizeof diag);
                    if constexpr (std::is_invocable_v<OnMessage, const inet_diag_msg&,
                                                      std::span<const std::byte>>) {
                        onMessage(diag,
                                  std::span<const std::byte>(message.diag + sizeof diag,
                                                             message.diagLength - sizeof diag));
                    } else {
                        onMessage(diag);
                    }
                }
            }
        }
    }

private:
    // Receives one datagram into buffer_; its length, or a negative errno.
    int ReceiveDatagram();

    OwnedFd fd_;
    int error_ = 0;
    std::uint32_t sequence_ = 0;
    std::vector<std::byte> buffer_;
};

}  // namespace konnexa
