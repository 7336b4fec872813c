#include "platform/linux/sock_diag_socket.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include "platform/linux/netlink_align.h"
#include "platform/linux/netlink_error.h"

namespace konnexa {

namespace {

// The kernel fills at most about 32 KiB per datagram of a dump; the rest is headroom, and a
// datagram that still does not fit ends the read instead of being cut.
constexpr std::size_t kReceiveBufferBytes = 256 * 1024;
// Lets the kernel queue the next parts of a large dump while the previous one is parsed.
constexpr int kSocketReceiveBufferBytes = 4 * 1024 * 1024;
// The kernel always answers; the limit only keeps a broken kernel from hanging the program.
constexpr time_t kReceiveTimeoutSeconds = 10;

}  // namespace

SockDiagSocket::SockDiagSocket() : buffer_(kReceiveBufferBytes) {
    fd_.Reset(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!fd_.Valid()) {
        error_ = errno;
        return;
    }
    // The forced size needs CAP_NET_ADMIN; without it the ordinary limit applies.
    if (::setsockopt(fd_.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &kSocketReceiveBufferBytes,
                     sizeof kSocketReceiveBufferBytes) != 0) {
        ::setsockopt(fd_.Get(), SOL_SOCKET, SO_RCVBUF, &kSocketReceiveBufferBytes,
                     sizeof kSocketReceiveBufferBytes);
    }
    const timeval timeout{kReceiveTimeoutSeconds, 0};
    ::setsockopt(fd_.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(fd_.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error_ = errno;
        fd_.Reset();
    }
}

int SockDiagSocket::Send(std::uint16_t type, std::uint16_t flags, const inet_diag_req_v2& request) {
    if (error_ != 0) {
        return error_;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = type;
    message.header.nlmsg_flags = flags;
    message.header.nlmsg_seq = ++sequence_;
    message.request = request;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        const ssize_t sent = ::sendto(fd_.Get(), &message, sizeof message, 0,
                                      reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        if (sent == static_cast<ssize_t>(sizeof message)) {
            return 0;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        return sent < 0 ? errno : EIO;
    }
}

int SockDiagSocket::ReceiveDatagram() {
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer_.data(), buffer_.size()};
        msghdr header{};
        header.msg_name = &sender;
        header.msg_namelen = sizeof sender;
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        const ssize_t received = ::recvmsg(fd_.Get(), &header, 0);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -errno;
        }
        if ((header.msg_flags & MSG_TRUNC) != 0) {
            return -EMSGSIZE;
        }
        // Only the kernel (port 0) answers requests; anything else is not ours to read.
        if (sender.nl_pid != 0) {
            continue;
        }
        return static_cast<int>(received);
    }
}

SockDiagMessage DecodeSockDiagMessage(std::span<const std::byte> datagram, std::size_t& offset,
                                      std::uint32_t sequence) {
    SockDiagMessage view;
    nlmsghdr header;
    if (datagram.size() - offset < sizeof header) {
        view.malformed = true;
        return view;
    }
    std::memcpy(&header, datagram.data() + offset, sizeof header);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size() - offset) {
        view.malformed = true;
        return view;
    }
    const std::byte* payload = datagram.data() + offset + sizeof header;
    const std::size_t payloadLength = header.nlmsg_len - sizeof header;
    offset += NetlinkAlign(header.nlmsg_len);
    if (offset > datagram.size()) {
        offset = datagram.size();
    }
    if (header.nlmsg_seq != sequence) {
        return view;  // a late answer to an earlier request
    }
    switch (header.nlmsg_type) {
        case NLMSG_DONE: {
            view.ended = true;
            int status = 0;
            if (payloadLength >= sizeof status) {
                std::memcpy(&status, payload, sizeof status);
            }
            view.error = status < 0 ? NetlinkErrno(status) : 0;
            return view;
        }
        case NLMSG_ERROR: {
            view.ended = true;
            nlmsgerr error{};
            if (payloadLength < sizeof error.error) {
                view.malformed = true;
                return view;
            }
            std::memcpy(&error.error, payload, sizeof error.error);
            view.error = NetlinkErrno(error.error);
            return view;
        }
        case SOCK_DIAG_BY_FAMILY:
            if (payloadLength >= sizeof(inet_diag_msg)) {
                view.diag = payload;
                view.diagLength = payloadLength;
            }
            return view;
        default:
            return view;
    }
}

}  // namespace konnexa
