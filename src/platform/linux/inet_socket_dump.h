#pragma once

#include <linux/inet_diag.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/kernel_socket.h"
#include "platform/linux/mapped_ipv4.h"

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

// The sockets of one protocol in both tables: the IPv4 endpoints (IPv4 sockets and the IPv4
// side of IPv6 sockets), and the IPv6 endpoints (IPv6 sockets without mapped addresses).
struct InetSocketTables {
    std::vector<KernelSocket> ipv4;
    std::vector<Inet6Socket> ipv6;
};

// Both tables from the dumps of both families, with traffic as above. Without withIpv4 only
// the IPv6 family is asked for and ipv4 stays empty. Nothing when netlink is unavailable or the
// kernel refuses a dump that was needed; a kernel without IPv6 gives an empty ipv6 table
// beside the IPv4 one.
std::optional<InetSocketTables> DumpInetSocketTables(InetProtocol protocol, bool withTraffic,
                                                     bool withIpv4);

// The socket's cookie, the kernel's identity of it for as long as it exists.
std::uint64_t CookieOf(const inet_diag_msg& message);

// The IPv6 socket of one message of an IPv6 dump, with its traffic as above.
Inet6Socket Inet6SocketOf(const inet_diag_msg& message, std::span<const std::byte> attributes);

// The IPv4 socket of one message of an IPv4 dump, with its traffic when its attributes hold
// the tcp_info.
KernelSocket KernelSocketOf(const inet_diag_msg& message, std::span<const std::byte> attributes);

}  // namespace konnexa
