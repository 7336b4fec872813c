// Answers of the kernel's socket diagnostics, read as the receive loop reads a datagram: any
// bytes end the read or move on, error codes are positive errno values, and every socket record
// handed out lies whole inside the datagram. A record of the IPv6 family becomes an IPv4
// endpoint, an IPv6 one, both or neither, and the IPv6 one's texts read back as its addresses.
//
// Input: one received datagram; the request's sequence number is 1.
#include <linux/inet_diag.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "platform/ipv6_address.h"
#include "platform/linux/inet_socket_dump.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/mapped_ipv4.h"
#include "platform/linux/sock_diag_socket.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto datagram = std::as_bytes(std::span(data, size));
    std::size_t offset = 0;
    while (offset < datagram.size()) {
        const std::size_t before = offset;
        const SockDiagMessage message = DecodeSockDiagMessage(datagram, offset, 1);
        if (message.malformed) {
            break;
        }
        FuzzCheck(offset > before && offset <= datagram.size(), "every message moves the read on");
        if (message.ended) {
            FuzzCheck(message.error >= 0 && message.error <= 4095, "an error is a positive errno");
            break;
        }
        if (message.diag != nullptr) {
            FuzzCheck(message.diag >= datagram.data() &&
                          message.diag + sizeof(inet_diag_msg) <= datagram.data() + offset,
                      "a socket record lies inside its message");
            inet_diag_msg record;
            std::memcpy(&record, message.diag, sizeof record);
            KernelSocket socket;
            socket.localAddr = AddressFieldFromBytes(&record.id.idiag_src[0]);
            socket.remoteAddr = AddressFieldFromBytes(&record.id.idiag_dst[0]);
            socket.linuxState = record.idiag_state;
            FuzzCheck(MibTcpState(socket.linuxState) <= 12, "a state has a MIB number or none");
            const auto attributes =
                std::span(message.diag, message.diagLength).subspan(sizeof(inet_diag_msg));
            const Inet6Socket socket6 = Inet6SocketOf(record, attributes);
            if (IsIpv6Endpoint(socket6)) {
                FuzzCheck(!Ipv4EndpointOf(socket6) || IsUnspecified(socket6.localAddr),
                          "only a socket on :: is an endpoint of both tables");
                const std::string local =
                    FormatIPv6(socket6.localAddr, socket6.interfaceIndex, "zone");
                FuzzCheck(ParseIPv6(local) == socket6.localAddr,
                          "an address text reads back as the address");
            }
        }
    }
    return 0;
}
