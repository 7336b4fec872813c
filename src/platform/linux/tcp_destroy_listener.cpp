/*
 * Collects the final byte counts of TCP sockets as the kernel destroys them, from the
 * socket-diagnostics multicast notifications read on a netlink socket. Start opens and binds that
 * socket and launches a reader thread. On each wakeup, Run drains every queued datagram through
 * Decode into a local batch, and Keep then merges that batch into the shared waiting map under the
 * mutex. TakeEnds runs on the caller's thread: it swaps the map out and reports as lost the
 * kernel's new drops (or, failing that, the overruns seen) plus the ends refused for lack of room.
 * The destructor raises stop_, which the reader polls beside the socket.
 */
#include "platform/linux/tcp_destroy_listener.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/endpoint_rows.h"
#include "platform/linux/diag_attributes.h"
#include "platform/linux/inet_socket_dump.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/netlink_align.h"

namespace konnexa {

namespace {

// One notification is some 400 bytes; the kernel sends each in a datagram of its own.
constexpr std::size_t kDatagramBytes = 64 * 1024;
// The socket's buffer bridges the moments the reader is not running; the forced size needs
// CAP_NET_ADMIN, without it the system's limit applies.
constexpr int kListenerBufferBytes = 8 * 1024 * 1024;

// Multicast groups are numbered from 1, while nl_groups is a bit mask, so group n is bit n-1:
// group 1 gives 1 and group 3 gives 4.
constexpr std::uint32_t GroupBit(unsigned group) {
    return 1u << (group - 1);
}

}  // namespace

std::optional<ConnectionEnd> ConnectionEndOf(const inet_diag_msg& message,
                                             std::span<const std::byte> attributes) {
    // Without the tcp_info figures there is nothing to report, so such a message yields no end.
    const auto traffic = TcpTrafficOf(attributes);
    if (!traffic) {
        return std::nullopt;
    }
    ConnectionEnd end;
    if (message.idiag_family == AF_INET) {
        // An IPv4 address fills only the start of idiag_src; widening it to the mapped 16-byte
        // form lets both families share the same address fields.
        end.localAddr = MappedAddressBytes(AddressFieldFromBytes(&message.id.idiag_src[0]));
        end.remoteAddr = MappedAddressBytes(AddressFieldFromBytes(&message.id.idiag_dst[0]));
    } else if (message.idiag_family == AF_INET6) {
        std::memcpy(end.localAddr.data(), message.id.idiag_src, end.localAddr.size());
        std::memcpy(end.remoteAddr.data(), message.id.idiag_dst, end.remoteAddr.size());
    } else {
        return std::nullopt;
    }
    end.socketId = CookieOf(message);
    // Ports arrive in network byte order; ntohs turns them into host order before PortField stores
    // them.
    end.localPort = PortField(ntohs(message.id.idiag_sport));
    end.remotePort = PortField(ntohs(message.id.idiag_dport));
    end.bytesSent = traffic->bytesSent;
    end.bytesReceived = traffic->bytesReceived;
    return end;
}

TcpDestroyListener::TcpDestroyListener(std::size_t maxWaiting) : maxWaiting_(maxWaiting) {}

TcpDestroyListener::~TcpDestroyListener() {
    // Only a started listener has a reader; raising stop_ wakes its poll, and the join keeps the
    // thread from touching fd_ or the map once they are destroyed.
    if (reader_.joinable()) {
        stop_.Raise();
        reader_.join();
    }
}

bool TcpDestroyListener::Start() {
    // A second Start on a running listener changes nothing and reports success.
    if (reader_.joinable()) {
        return true;
    }
    // Without a stop notification the reader could never be told to end, so Start refuses and
    // records EMFILE.
    if (!stop_.Valid()) {
        startError_ = EMFILE;
        return false;
    }
    OwnedFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!fd.Valid()) {
        startError_ = errno;
        return false;
    }
    // SO_RCVBUFFORCE fails without the privilege; the plain request is then capped by the system
    // limit, and its failure is not fatal.
    if (::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &kListenerBufferBytes,
                     sizeof kListenerBufferBytes) != 0) {
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &kListenerBufferBytes,
                     sizeof kListenerBufferBytes);
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = GroupBit(SKNLGRP_INET_TCP_DESTROY) | GroupBit(SKNLGRP_INET6_TCP_DESTROY);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        startError_ = errno;
        return false;
    }
    fd_ = std::move(fd);
    // The kernel's drop count at start becomes the baseline, so the first TakeEnds counts only
    // drops that happen later.
    dropsTaken_ = KernelDrops().value_or(0);
    reader_ = std::thread([this] { Run(); });
    startError_ = 0;
    return true;
}

void TcpDestroyListener::Run() {
    std::vector<std::byte> buffer(kDatagramBytes);
    std::vector<ConnectionEnd> batch;
    // With a timeout of -1, poll returns only for a notification, a stop or an error.
    pollfd watched[2] = {{fd_.Get(), POLLIN, 0}, {stop_.NativeHandle(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A stop wins over pending data: whatever the socket still holds is left unread.
        if ((watched[1].revents & POLLIN) != 0) {
            return;
        }
        // Everything the socket holds, before the ends are kept under the lock once.
        for (;;) {
            // MSG_DONTWAIT makes an empty socket end the inner loop with EAGAIN instead of
            // blocking it.
            const ssize_t received = ::recv(fd_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (received >= 0) {
                Decode(std::span(buffer.data(), static_cast<std::size_t>(received)), batch);
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            // ENOBUFS reports notifications lost to a full buffer, but the socket stays usable, so
            // reading goes on once the overrun is counted.
            if (errno == ENOBUFS) {
                overruns_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;  // drained
            }
            // A socket that fails otherwise would wake the loop for ever: the listening ends.
            Keep(batch);
            return;
        }
        Keep(batch);
    }
}

void TcpDestroyListener::Decode(std::span<const std::byte> datagram,
                                std::vector<ConnectionEnd>& batch) {
    std::size_t offset = 0;
    while (datagram.size() - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, datagram.data() + offset, sizeof header);
        // A header shorter than itself or running past the datagram makes the rest unreadable, so
        // decoding stops there.
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size() - offset) {
            return;
        }
        const std::byte* payload = datagram.data() + offset + sizeof header;
        const std::size_t payloadLength = header.nlmsg_len - sizeof header;
        // The next message starts at the aligned length; min keeps offset within the datagram when
        // the padding of the last message is cut off, so the loop's subtraction cannot wrap.
        offset = std::min(datagram.size(), offset + NetlinkAlign(header.nlmsg_len));
        if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY || payloadLength < sizeof(inet_diag_msg)) {
            continue;
        }
        inet_diag_msg message;
        std::memcpy(&message, payload, sizeof message);
        const auto end = ConnectionEndOf(
            message, std::span(payload + sizeof message, payloadLength - sizeof message));
        if (end && (end->bytesSent != 0 || end->bytesReceived != 0)) {
            batch.push_back(*end);
        }
    }
}

void TcpDestroyListener::Keep(std::vector<ConnectionEnd>& batch) {
    if (batch.empty()) {
        return;
    }
    const std::lock_guard lock(mutex_);
    for (const ConnectionEnd& end : batch) {
        const auto found = waiting_.find(end.socketId);
        if (found != waiting_.end()) {
            // A socket ends once; should the kernel tell it twice, the larger figures stand.
            found->second.bytesSent = std::max(found->second.bytesSent, end.bytesSent);
            found->second.bytesReceived = std::max(found->second.bytesReceived, end.bytesReceived);
        } else if (waiting_.size() < maxWaiting_) {
            waiting_.emplace(end.socketId, end);
        } else {
            ++refused_;
        }
    }
    batch.clear();
}

std::optional<std::uint64_t> TcpDestroyListener::KernelDrops() const {
    std::uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    // The drops slot must lie inside what the kernel filled in; a kernel that reports fewer fields
    // yields nothing.
    if (!fd_.Valid() || ::getsockopt(fd_.Get(), SOL_SOCKET, SO_MEMINFO, memory, &length) != 0 ||
        length <= SK_MEMINFO_DROPS * sizeof memory[0]) {
        return std::nullopt;
    }
    return memory[SK_MEMINFO_DROPS];
}

ConnectionEnds TcpDestroyListener::TakeEnds() {
    ConnectionEnds taken;
    std::unordered_map<std::uint64_t, ConnectionEnd> waiting;
    std::uint64_t refused = 0;
    {
        const std::lock_guard lock(mutex_);
        // Swapping leaves an empty map for the reader, so the copying below runs outside the lock.
        waiting.swap(waiting_);
        refused = std::exchange(refused_, 0);
    }
    taken.ends.reserve(waiting.size());
    for (auto& entry : waiting) {
        taken.ends.push_back(entry.second);
    }
    // The kernel counts every notification it could not deliver; an old kernel that does not
    // say how many leaves each overrun counted as one.
    const std::uint64_t overruns = overruns_.load(std::memory_order_relaxed);
    if (const auto drops = KernelDrops()) {
        // min guards against a count below the baseline: 12 drops after a baseline of 7 give 5,
        // while 5 after 7 give 0 instead of a wrapped value.
        taken.lost = *drops - std::min(*drops, dropsTaken_);
        dropsTaken_ = *drops;
    } else {
        taken.lost = overruns - overrunsTaken_;
    }
    // This advances in both branches, so a later switch to the fallback does not report earlier
    // overruns again.
    overrunsTaken_ = overruns;
    taken.lost += refused;
    return taken;
}

}  // namespace konnexa
