/*
 * Reads the kernel's TCP or UDP socket tables through socket-diagnostics netlink dumps and turns
 * each message into a KernelSocket or an Inet6Socket. SendDump builds each request, the Receive
 * callbacks convert each message, and TakeTraffic adds the tcp_info byte counts when they were
 * asked for. DumpInetSocketTables runs the IPv4 dump first and then the IPv6 one on the same
 * netlink socket. It files each IPv6 socket as an IPv4 endpoint, an IPv6 endpoint, or both.
 * DumpInetSockets keeps only the IPv4 table.
 */
#include "platform/linux/inet_socket_dump.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/endpoint_rows.h"
#include "platform/linux/diag_attributes.h"
#include "platform/linux/mapped_ipv4.h"
#include "platform/linux/sock_diag_socket.h"

namespace konnexa {

namespace {

// Bits 1 (TCP_ESTABLISHED) to 12 (TCP_NEW_SYN_RECV): every state the kernel's own table lists.
// Later kernels define further states (sockets that are only bound); they are no endpoints.
constexpr std::uint32_t kAllListedTcpStates = 0x1FFEu;
// UDP asks for every state bit, so the kernel filters out no UDP socket.
constexpr std::uint32_t kAllUdpStates = ~0u;

// Leaves trafficKnown false when the attributes hold no usable tcp_info, as for UDP or a dump
// without withTraffic. The received count goes through DataBytesReceived with the socket's state.
template <typename Socket>
void TakeTraffic(Socket& socket, std::span<const std::byte> attributes) {
    if (const auto traffic = TcpTrafficOf(attributes)) {
        socket.trafficKnown = true;
        socket.bytesSent = traffic->bytesSent;
        socket.bytesReceived = DataBytesReceived(traffic->bytesReceived, socket.linuxState);
    }
}

KernelSocket FromDiagMessage(const inet_diag_msg& message) {
    KernelSocket socket;
    socket.localAddr = AddressFieldFromBytes(&message.id.idiag_src[0]);
    // Ports arrive in network byte order and are put in host order before PortField.
    socket.localPort = PortField(ntohs(message.id.idiag_sport));
    socket.remoteAddr = AddressFieldFromBytes(&message.id.idiag_dst[0]);
    socket.remotePort = PortField(ntohs(message.id.idiag_dport));
    socket.inode = message.idiag_inode;
    socket.cookie = CookieOf(message);
    socket.linuxState = message.idiag_state;
    return socket;
}

// The value of the IPv6-only attribute, which the kernel adds for listeners and unconnected
// sockets of the IPv6 family; nothing when it is missing.
std::optional<bool> Ipv6OnlyAttribute(std::span<const std::byte> attributes) {
    const auto value = FindDiagAttribute(attributes, INET_DIAG_SKV6ONLY);
    // An empty payload counts as missing; otherwise any nonzero first byte means IPv6-only.
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return value->front() != std::byte{0};
}

Inet6Socket FromDiag6Message(const inet_diag_msg& message, std::span<const std::byte> attributes) {
    Inet6Socket socket;
    std::memcpy(socket.localAddr.data(), message.id.idiag_src, socket.localAddr.size());
    socket.localPort = PortField(ntohs(message.id.idiag_sport));
    std::memcpy(socket.remoteAddr.data(), message.id.idiag_dst, socket.remoteAddr.size());
    socket.remotePort = PortField(ntohs(message.id.idiag_dport));
    socket.inode = message.idiag_inode;
    socket.cookie = CookieOf(message);
    socket.linuxState = message.idiag_state;
    socket.interfaceIndex = message.id.idiag_if;
    // Compared with false, so a missing attribute (nullopt) leaves takesIpv4 false. Only a socket
    // that the kernel reports as not IPv6-only takes IPv4.
    socket.takesIpv4 = Ipv6OnlyAttribute(attributes) == false;
    return socket;
}

int SendDump(SockDiagSocket& netlink, int family, InetProtocol protocol, bool withTraffic) {
    inet_diag_req_v2 request{};
    if (withTraffic && protocol == InetProtocol::Tcp) {
        // Extension bits are numbered from the attribute type less one: INET_DIAG_INFO, type 2,
        // sets bit value 2. Only TCP has a tcp_info to ask for.
        request.idiag_ext = static_cast<std::uint8_t>(1u << (INET_DIAG_INFO - 1));
    }
    request.sdiag_family = static_cast<std::uint8_t>(family);
    request.sdiag_protocol = protocol == InetProtocol::Tcp ? IPPROTO_TCP : IPPROTO_UDP;
    request.idiag_states = protocol == InetProtocol::Tcp ? kAllListedTcpStates : kAllUdpStates;
    // A nonzero result means the request could not be sent, and the callers give up on that dump.
    return netlink.Send(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_DUMP, request);
}

}  // namespace

std::uint64_t CookieOf(const inet_diag_msg& message) {
    // The cookie comes as two 32-bit halves, low half first. For example, halves 5 and 1 give
    // 0x100000005.
    return std::uint64_t{message.id.idiag_cookie[0]} |
           (std::uint64_t{message.id.idiag_cookie[1]} << 32);
}

KernelSocket KernelSocketOf(const inet_diag_msg& message, std::span<const std::byte> attributes) {
    KernelSocket socket = FromDiagMessage(message);
    TakeTraffic(socket, attributes);
    return socket;
}

Inet6Socket Inet6SocketOf(const inet_diag_msg& message, std::span<const std::byte> attributes) {
    Inet6Socket socket = FromDiag6Message(message, attributes);
    TakeTraffic(socket, attributes);
    return socket;
}

std::optional<InetSocketTables> DumpInetSocketTables(InetProtocol protocol, bool withTraffic,
                                                     bool withIpv4) {
    SockDiagSocket netlink;
    InetSocketTables tables;
    if (withIpv4) {
        if (SendDump(netlink, AF_INET, protocol, withTraffic) != 0) {
            return std::nullopt;
        }
        const int error = netlink.Receive(
            [&tables](const inet_diag_msg& message, std::span<const std::byte> attributes) {
                // Only AF_INET messages are kept from this reply.
                if (message.idiag_family == AF_INET) {
                    tables.ipv4.push_back(KernelSocketOf(message, attributes));
                }
            });
        if (error != 0) {
            return std::nullopt;
        }
    }
    // One dump of the IPv6 family gives the IPv4 endpoints of its sockets and the IPv6 ones.
    // A kernel without IPv6 has neither, and refuses the dump.
    const std::size_t ipv4Sockets = tables.ipv4.size();
    if (SendDump(netlink, AF_INET6, protocol, withTraffic) != 0) {
        // A refused IPv6 dump still returns the IPv4 table when one was asked for.
        return withIpv4 ? std::optional(std::move(tables)) : std::nullopt;
    }
    const int error6 = netlink.Receive(
        [&tables, withIpv4](const inet_diag_msg& message, std::span<const std::byte> attributes) {
            if (message.idiag_family != AF_INET6) {
                return;
            }
            const Inet6Socket socket = FromDiag6Message(message, attributes);
            if (withIpv4) {
                // The IPv4 endpoint is a separate copy, so it gets its own traffic before it is
                // stored.
                if (auto ipv4 = Ipv4EndpointOf(socket)) {
                    TakeTraffic(*ipv4, attributes);
                    tables.ipv4.push_back(*ipv4);
                }
            }
            if (IsIpv6Endpoint(socket)) {
                tables.ipv6.push_back(socket);
                // Traffic is added to the stored element, after the push.
                TakeTraffic(tables.ipv6.back(), attributes);
            }
        });
    if (error6 != 0) {
        if (!withIpv4) {
            return std::nullopt;
        }
        // The IPv4 table stands as the IPv4 dump gave it.
        tables.ipv4.resize(ipv4Sockets);
        // Half-read IPv6 results are discarded rather than returned.
        tables.ipv6.clear();
    }
    return tables;
}

std::optional<std::vector<KernelSocket>> DumpInetSockets(InetProtocol protocol, bool withTraffic) {
    // The IPv4 dump is required here: its refusal gives nothing, while a refused IPv6 dump only
    // leaves out the IPv4 endpoints of IPv6 sockets.
    auto tables = DumpInetSocketTables(protocol, withTraffic, true);
    if (!tables) {
        return std::nullopt;
    }
    return std::move(tables->ipv4);
}

}  // namespace konnexa
