#pragma once

#include <linux/inet_diag.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/kernel_socket.h"

namespace konnexa {

enum class InetProtocol { Tcp, Udp };

// Every IPv4 socket of the protocol as the kernel's socket-diagnostics dump lists it: TCP
// sockets of every state, including TIME_WAIT and the request sockets of listeners; then the
// IPv4 endpoints of IPv6 sockets (mapped addresses, or :: without IPv6-only). Nothing when
// netlink is unavailable or the kernel refuses the dump of IPv4 sockets.
// With withTraffic, TCP sockets carry the bytes they have sent and received: the kernel adds
// its tcp_info to each message of the same dump, which makes the dump larger and slower.
std::optional<std::vector<KernelSocket>> DumpInetSockets(InetProtocol protocol,
                                                         bool withTraffic = false);

// The IPv4 socket of one message of an IPv4 dump, with its traffic when its attributes hold
// the tcp_info.
KernelSocket KernelSocketOf(const inet_diag_msg& message, std::span<const std::byte> attributes);

}  // namespace konnexa
