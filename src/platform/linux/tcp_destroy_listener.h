#pragma once

#include <linux/inet_diag.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/connection_end_source.h"
#include "platform/linux/owned_fd.h"
#include "platform/notification.h"

namespace konnexa {

// The end of one connection as a destroy notification tells it: the closing socket's message
// with its final tcp_info. Nothing for a message without the figures or of another family.
std::optional<ConnectionEnd> ConnectionEndOf(const inet_diag_msg& message,
                                             std::span<const std::byte> attributes);

// Listens to the kernel's notifications of destroyed TCP sockets of both families (the
// socket-diagnostics multicast groups, which any user may join). A thread of its own reads them
// as they come, because the socket's buffer holds only a few hundred between two refreshes; it
// keeps them in memory, one entry per socket, until they are taken. Ends without any data are
// of no account and are not kept.
class TcpDestroyListener : public ConnectionEndSource {
public:
    // At most this many ends wait to be taken; more count as lost, so that a program that no
    // longer takes them does not grow without bound.
    static constexpr std::size_t kDefaultMaxWaiting = 1'000'000;

    explicit TcpDestroyListener(std::size_t maxWaiting = kDefaultMaxWaiting);
    ~TcpDestroyListener() override;
    TcpDestroyListener(const TcpDestroyListener&) = delete;
    TcpDestroyListener& operator=(const TcpDestroyListener&) = delete;

    bool Start() override;
    ConnectionEnds TakeEnds() override;

    // The errno of a Start that failed, 0 otherwise.
    int StartError() const { return startError_; }

private:
    void Run();
    // Decodes the notifications of one datagram into batch.
    static void Decode(std::span<const std::byte> datagram, std::vector<ConnectionEnd>& batch);
    void Keep(std::vector<ConnectionEnd>& batch);
    // Notifications the kernel dropped at the socket so far; nothing when it does not say.
    std::optional<std::uint64_t> KernelDrops() const;

    std::size_t maxWaiting_;
    OwnedFd fd_;
    int startError_ = 0;
    Notification stop_;
    std::thread reader_;

    std::mutex mutex_;
    std::unordered_map<std::uint64_t, ConnectionEnd> waiting_;
    // Ends left out because too many waited, and buffer overruns the reader saw.
    std::uint64_t refused_ = 0;
    std::atomic<std::uint64_t> overruns_ = 0;
    // What the last take reported of the kernel's drops and the overruns.
    std::uint64_t dropsTaken_ = 0;
    std::uint64_t overrunsTaken_ = 0;
};

}  // namespace konnexa
