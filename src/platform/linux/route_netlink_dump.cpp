/*
 * Sends one route netlink dump request and reads the answer, handing each datagram to the caller's
 * parser until it reports Done or Failed; OwnedFd closes the socket on every return.
 */
#include "platform/linux/route_netlink_dump.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/linux/owned_fd.h"

namespace konnexa {

int RunRouteDump(
    std::uint16_t type, std::uint8_t family, std::size_t bodySize,
    const std::function<AddressDumpState(std::span<const std::byte>, int&)>& onDatagram) {
    const OwnedFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket.Valid()) {
        return errno;
    }
    // Large enough for the fixed header of any route netlink request.
    std::array<std::byte, NLMSG_HDRLEN + 32> request{};
    // Clamps the body so the request never outgrows its array: with 32 spare bytes, a bodySize of
    // 40 sends only 32.
    bodySize = std::min(bodySize, request.size() - NLMSG_HDRLEN);
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(bodySize));
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header.nlmsg_seq = 1;
    std::memcpy(request.data(), &header, sizeof header);
    request[NLMSG_HDRLEN] = static_cast<std::byte>(family);
    // A zero nl_pid addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        // Retried only when interrupted by a signal; any other failure returns its errno.
        const ssize_t sent = ::sendto(socket.Get(), request.data(), header.nlmsg_len, 0,
                                      reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        if (sent >= 0) {
            break;
        }
        if (errno != EINTR) {
            return errno;
        }
    }

    std::vector<std::byte> buffer(64 * 1024);  // larger than any dump datagram
    for (;;) {
        const ssize_t received = ::recv(socket.Get(), buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // An empty read ends the dump without NLMSG_DONE, so it counts as a bad message.
        if (received == 0) {
            return EBADMSG;
        }
        // Filled by the parser and read back only when it answers Failed.
        int error = 0;
        const AddressDumpState state =
            onDatagram(std::span(buffer.data(), static_cast<std::size_t>(received)), error);
        if (state == AddressDumpState::Failed) {
            return error;
        }
        if (state == AddressDumpState::Done) {
            return 0;
        }
    }
}

}  // namespace konnexa
