#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/inet_socket_dump.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/mapped_ipv4.h"

namespace konnexa {

// The sockets listed in the text of /proc/net/tcp or /proc/net/udp. The heading and every line
// that does not parse (too few columns, a field that is not hexadecimal) are skipped.
std::vector<KernelSocket> ParseProcNetSockets(std::string_view text);

// The IPv6 sockets listed in the text of /proc/net/tcp6 or /proc/net/udp6, skipping lines as
// above.
std::vector<Inet6Socket> ParseProcNet6Sockets(std::string_view text);

// Reads <rootDir>/proc/net/tcp or <rootDir>/proc/net/udp, and adds the IPv4 endpoints of the
// IPv6 sockets of tcp6 or udp6 (those bound to :: count as taking IPv4 unless
// proc/sys/net/ipv6/bindv6only says otherwise or an IPv4 socket on 0.0.0.0 holds their port).
// Nothing when the IPv4 table cannot be read.
std::optional<std::vector<KernelSocket>> ReadProcNetSockets(const std::string& rootDir,
                                                            InetProtocol protocol);

// The IPv6 endpoints of <rootDir>/proc/net/tcp6 or udp6: the sockets without mapped addresses
// (IsIpv6Endpoint). The table names no interface, so link-local addresses come without their
// zone. None when the system has no such table.
std::vector<Inet6Socket> ReadProcNet6Endpoints(const std::string& rootDir, InetProtocol protocol);

// rootDir joined with a path relative to it ("/" and "proc/net/tcp" give "/proc/net/tcp").
std::string PathUnderRoot(const std::string& rootDir, std::string_view relativePath);

}  // namespace konnexa
