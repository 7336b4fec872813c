#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/linux/owned_fd.h"

// The client's side of usage_loopback_peer's exchange, for the tests that let it move known
// bytes. Failures are reported to GoogleTest.
namespace konnexa::testing {

void SendAll(int fd, const void* data, std::size_t size);
void ReceiveAll(int fd, std::size_t size);

// A TCP connection to 127.0.0.1:port.
OwnedFd ConnectToPeer(std::uint16_t port);

// Asks the peer for an answer of answerSize bytes after a request of requestSize bytes; the
// request's header of two 64-bit sizes (kPeerHeader bytes) counts as data too.
inline constexpr std::uint64_t kPeerHeader = 16;
void AskPeer(int fd, std::uint64_t requestSize, std::uint64_t answerSize);

// Ends an exchange as the peer expects: the client finishes, reads the peer's end, closes.
void FinishWithPeer(OwnedFd& fd);

}  // namespace konnexa::testing
