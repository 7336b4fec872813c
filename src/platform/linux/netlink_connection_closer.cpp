#include "platform/linux/netlink_connection_closer.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/endpoint_rows.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/mapped_ipv4.h"
#include "platform/linux/sock_diag_socket.h"

namespace konnexa {

namespace {

// The request for the connection of row among the sockets of family: for AF_INET6, the
// IPv6 socket that carries it with IPv4-mapped addresses.
inet_diag_req_v2 ConnectionRequest(const MibTcpRow& row, int family) {
    inet_diag_req_v2 request{};
    request.sdiag_family = static_cast<std::uint8_t>(family);
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    request.id.idiag_sport = htons(PortNumber(row.dwLocalPort));
    request.id.idiag_dport = htons(PortNumber(row.dwRemotePort));
    if (family == AF_INET6) {
        const auto local = MappedAddressBytes(row.dwLocalAddr);
        const auto remote = MappedAddressBytes(row.dwRemoteAddr);
        std::memcpy(request.id.idiag_src, local.data(), local.size());
        std::memcpy(request.id.idiag_dst, remote.data(), remote.size());
    } else {
        AddressFieldToBytes(row.dwLocalAddr, &request.id.idiag_src[0]);
        AddressFieldToBytes(row.dwRemoteAddr, &request.id.idiag_dst[0]);
    }
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// The request for an IPv6 connection by its own addresses; a link-local one is looked up on
// the interface of its zone.
inet_diag_req_v2 Connection6Request(const MibTcp6Row& row) {
    inet_diag_req_v2 request{};
    request.sdiag_family = AF_INET6;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    request.id.idiag_sport = htons(PortNumber(row.dwLocalPort));
    request.id.idiag_dport = htons(PortNumber(row.dwRemotePort));
    std::memcpy(request.id.idiag_src, row.localAddr.bytes.data(), row.localAddr.bytes.size());
    std::memcpy(request.id.idiag_dst, row.remoteAddr.bytes.data(), row.remoteAddr.bytes.size());
    request.id.idiag_if = row.localAddr.scopeId;
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// The kernel's lookup falls back to a listener on the local port when no connection has the
// four fields; only a socket with exactly these fields is the connection asked for. An IPv4
// lookup may also answer with the IPv6 socket that carries the connection.
bool IsTheConnection(const inet_diag_msg& found, const inet_diag_req_v2& request) {
    if (found.idiag_state == TCP_LISTEN || found.id.idiag_sport != request.id.idiag_sport ||
        found.id.idiag_dport != request.id.idiag_dport) {
        return false;
    }
    if (found.idiag_family == AF_INET && request.sdiag_family == AF_INET) {
        return found.id.idiag_src[0] == request.id.idiag_src[0] &&
               found.id.idiag_dst[0] == request.id.idiag_dst[0];
    }
    if (found.idiag_family != AF_INET6) {
        return false;
    }
    // The addresses asked for, in the mapped form that the IPv6 socket shows.
    std::array<std::uint8_t, 16> local{};
    std::array<std::uint8_t, 16> remote{};
    if (request.sdiag_family == AF_INET6) {
        std::memcpy(local.data(), request.id.idiag_src, local.size());
        std::memcpy(remote.data(), request.id.idiag_dst, remote.size());
    } else {
        local = MappedAddressBytes(AddressFieldFromBytes(&request.id.idiag_src[0]));
        remote = MappedAddressBytes(AddressFieldFromBytes(&request.id.idiag_dst[0]));
    }
    return std::memcmp(found.id.idiag_src, local.data(), local.size()) == 0 &&
           std::memcmp(found.id.idiag_dst, remote.data(), remote.size()) == 0;
}

// Looks the connection up and fills the request's cookie; 0, ENOENT or another errno.
int FindConnection(SockDiagSocket& netlink, inet_diag_req_v2& request) {
    int error = netlink.Send(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_ACK, request);
    std::optional<inet_diag_msg> found;
    if (error == 0) {
        error = netlink.Receive([&found](const inet_diag_msg& message) { found = message; });
    }
    if (error != 0) {
        return error;
    }
    if (!found || !IsTheConnection(*found, request)) {
        return ENOENT;
    }
    request.id.idiag_cookie[0] = found->id.idiag_cookie[0];
    request.id.idiag_cookie[1] = found->id.idiag_cookie[1];
    return 0;
}

// Destroys the socket the request's cookie names; 0 or an errno.
int DestroyConnection(SockDiagSocket& netlink, const inet_diag_req_v2& request) {
    int error = netlink.Send(SOCK_DESTROY, NLM_F_REQUEST | NLM_F_ACK, request);
    if (error == 0) {
        error = netlink.Receive([](const inet_diag_msg&) {});
    }
    return error;
}

}  // namespace

std::uint32_t NetlinkConnectionCloser::SetTcp6Entry(const MibTcp6Row& row) {
    if (row.dwState != kTcpStateDeleteTcb) {
        return EINVAL;
    }
    SockDiagSocket netlink;
    inet_diag_req_v2 request = Connection6Request(row);
    int error = FindConnection(netlink, request);
    if (error == 0) {
        error = DestroyConnection(netlink, request);
    } else if (error != ENOENT && error != EPERM) {
        // A kernel without IPv6 refuses the family; the connection then does not exist.
        error = error == EAFNOSUPPORT || error == EINVAL ? ENOENT : error;
    }
    return static_cast<std::uint32_t>(error);
}

std::uint32_t NetlinkConnectionCloser::SetTcpEntry(const MibTcpRow& row) {
    if (row.dwState != kTcpStateDeleteTcb) {
        return EINVAL;
    }
    SockDiagSocket netlink;
    // An IPv4 connection is either an IPv4 socket or one of an IPv6 socket that also takes
    // IPv4; the kernel destroys the socket the cookie names, whichever family asked for it.
    inet_diag_req_v2 request = ConnectionRequest(row, AF_INET);
    int error = FindConnection(netlink, request);
    if (error == ENOENT) {
        request = ConnectionRequest(row, AF_INET6);
        const int error6 = FindConnection(netlink, request);
        // A kernel without IPv6 refuses the family; the connection then does not exist.
        error = error6 == 0 || error6 == ENOENT ? error6 : ENOENT;
    }
    if (error != 0) {
        return static_cast<std::uint32_t>(error);
    }
    return static_cast<std::uint32_t>(DestroyConnection(netlink, request));
}

}  // namespace konnexa
