#include "platform/linux/inet_socket_dump.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>

#include "platform/endpoint_rows.h"
#include "platform/linux/sock_diag_socket.h"

namespace konnexa {

namespace {

// Bits 1 (TCP_ESTABLISHED) to 12 (TCP_NEW_SYN_RECV): every state the kernel's own table lists.
// Later kernels define further states (sockets that are only bound); they are no endpoints.
constexpr std::uint32_t kAllListedTcpStates = 0x1FFEu;
constexpr std::uint32_t kAllUdpStates = ~0u;

KernelSocket FromDiagMessage(const inet_diag_msg& message) {
    KernelSocket socket;
    socket.localAddr = AddressFieldFromBytes(&message.id.idiag_src[0]);
    socket.localPort = PortField(ntohs(message.id.idiag_sport));
    socket.remoteAddr = AddressFieldFromBytes(&message.id.idiag_dst[0]);
    socket.remotePort = PortField(ntohs(message.id.idiag_dport));
    socket.inode = message.idiag_inode;
    socket.linuxState = message.idiag_state;
    return socket;
}

}  // namespace

std::optional<std::vector<KernelSocket>> DumpInetSockets(InetProtocol protocol) {
    SockDiagSocket netlink;
    inet_diag_req_v2 request{};
    request.sdiag_family = AF_INET;
    request.sdiag_protocol = protocol == InetProtocol::Tcp ? IPPROTO_TCP : IPPROTO_UDP;
    request.idiag_states = protocol == InetProtocol::Tcp ? kAllListedTcpStates : kAllUdpStates;
    if (netlink.Send(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_DUMP, request) != 0) {
        return std::nullopt;
    }
    std::vector<KernelSocket> sockets;
    const int error = netlink.Receive([&sockets](const inet_diag_msg& message) {
        if (message.idiag_family == AF_INET) {
            sockets.push_back(FromDiagMessage(message));
        }
    });
    if (error != 0) {
        return std::nullopt;
    }
    return sockets;
}

}  // namespace konnexa
