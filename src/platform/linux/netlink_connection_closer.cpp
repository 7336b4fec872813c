#include "platform/linux/netlink_connection_closer.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>
#include <optional>

#include "platform/endpoint_rows.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/sock_diag_socket.h"

namespace konnexa {

namespace {

inet_diag_req_v2 ConnectionRequest(const MibTcpRow& row) {
    inet_diag_req_v2 request{};
    request.sdiag_family = AF_INET;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    request.id.idiag_sport = htons(PortNumber(row.dwLocalPort));
    request.id.idiag_dport = htons(PortNumber(row.dwRemotePort));
    AddressFieldToBytes(row.dwLocalAddr, &request.id.idiag_src[0]);
    AddressFieldToBytes(row.dwRemoteAddr, &request.id.idiag_dst[0]);
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// The kernel's lookup falls back to a listener on the local port when no connection has the
// four fields; only a socket with exactly these fields is the connection asked for.
bool IsTheConnection(const inet_diag_msg& found, const inet_diag_req_v2& request) {
    return found.idiag_family == AF_INET && found.idiag_state != TCP_LISTEN &&
           found.id.idiag_sport == request.id.idiag_sport &&
           found.id.idiag_dport == request.id.idiag_dport &&
           found.id.idiag_src[0] == request.id.idiag_src[0] &&
           found.id.idiag_dst[0] == request.id.idiag_dst[0];
}

}  // namespace

std::uint32_t NetlinkConnectionCloser::SetTcpEntry(const MibTcpRow& row) {
    if (row.dwState != kTcpStateDeleteTcb) {
        return EINVAL;
    }
    SockDiagSocket netlink;
    inet_diag_req_v2 request = ConnectionRequest(row);

    int error = netlink.Send(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_ACK, request);
    std::optional<inet_diag_msg> found;
    if (error == 0) {
        error = netlink.Receive([&found](const inet_diag_msg& message) { found = message; });
    }
    if (error != 0) {
        return static_cast<std::uint32_t>(error);
    }
    if (!found || !IsTheConnection(*found, request)) {
        return ENOENT;
    }

    request.id.idiag_cookie[0] = found->id.idiag_cookie[0];
    request.id.idiag_cookie[1] = found->id.idiag_cookie[1];
    error = netlink.Send(SOCK_DESTROY, NLM_F_REQUEST | NLM_F_ACK, request);
    if (error == 0) {
        error = netlink.Receive([](const inet_diag_msg&) {});
    }
    return static_cast<std::uint32_t>(error);
}

}  // namespace konnexa
