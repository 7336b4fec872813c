#include "peer_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace konnexa::testing {

void SendAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        // ASSERT_GT returns only from SendAll, so the caller keeps running after a failure.
        ASSERT_GT(n, 0);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void ReceiveAll(int fd, std::size_t size) {
    std::vector<char> buffer(65536);
    while (size > 0) {
        // Reads at most 64 KiB at a time and throws the bytes away, since only their count
        // matters.
        const ssize_t n = ::recv(fd, buffer.data(), std::min(size, buffer.size()), 0);
        ASSERT_GT(n, 0);
        size -= static_cast<std::size_t>(n);
    }
}

OwnedFd ConnectToPeer(std::uint16_t port) {
    OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

void AskPeer(int fd, std::uint64_t requestSize, std::uint64_t answerSize) {
    // The peer reads the answer size first, then the request size, which is the reverse of the
    // parameter order.
    const std::uint64_t sizes[2] = {answerSize, requestSize};
    static_assert(sizeof sizes == kPeerHeader);
    SendAll(fd, sizes, sizeof sizes);
}

void FinishWithPeer(OwnedFd& fd) {
    ::shutdown(fd.Get(), SHUT_WR);
    // Reading until recv returns zero or less waits for the peer to close its side before the
    // descriptor is released.
    char byte;
    while (::recv(fd.Get(), &byte, 1, 0) > 0) {
    }
    fd.Reset();
}

}  // namespace konnexa::testing
