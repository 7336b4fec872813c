#pragma once

#include <optional>
#include <vector>

#include "platform/linux/kernel_socket.h"

namespace konnexa {

enum class InetProtocol { Tcp, Udp };

// Every IPv4 socket of the protocol as the kernel's socket-diagnostics dump lists it: TCP
// sockets of every state, including TIME_WAIT and the request sockets of listeners; then the
// IPv4 endpoints of IPv6 sockets (mapped addresses, or :: without IPv6-only). Nothing when
// netlink is unavailable or the kernel refuses the dump of IPv4 sockets.
std::optional<std::vector<KernelSocket>> DumpInetSockets(InetProtocol protocol);

}  // namespace konnexa
