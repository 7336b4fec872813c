// /proc/net/tcp, udp, tcp6 and udp6, and the socket links of /proc/<pid>/fd: any text parses
// without harm, one socket at most per line; an IPv6 endpoint never has a mapped address and
// its addresses' texts read back as the same addresses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/ipv6_address.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/mapped_ipv4.h"
#include "platform/linux/proc_net_sockets.h"
#include "platform/linux/proc_socket_owners.h"
#include "platform/linux/proc_text_file.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto sockets = ParseProcNetSockets(text);
    const auto lines = SplitLines(text);
    FuzzCheck(sockets.size() <= lines.size(), "at most one socket per line");
    for (const KernelSocket& socket : sockets) {
        FuzzCheck(socket.localPort <= 0xFFFF && socket.remotePort <= 0xFFFF, "ports fit 16 bits");
        FuzzCheck(MibTcpState(socket.linuxState) <= 12, "a state has a MIB number or none");
    }
    const auto sockets6 = ParseProcNet6Sockets(text);
    FuzzCheck(sockets6.size() <= lines.size(), "at most one IPv6 socket per line");
    for (const Inet6Socket& socket : sockets6) {
        FuzzCheck(socket.localPort <= 0xFFFF && socket.remotePort <= 0xFFFF, "ports fit 16 bits");
        if (IsIpv6Endpoint(socket)) {
            FuzzCheck(!IsIpv4Mapped(socket.localAddr) && !IsIpv4Mapped(socket.remoteAddr),
                      "an IPv6 endpoint has no mapped address");
        }
        FuzzCheck(ParseIPv6(FormatIPv6(socket.localAddr)) == socket.localAddr &&
                      ParseIPv6(FormatIPv6(socket.remoteAddr)) == socket.remoteAddr,
                  "an address text reads back as the address");
    }
    for (const std::string_view line : lines) {
        const std::uint64_t inode = SocketInodeOfLink(line);
        FuzzCheck(inode == 0 || line.starts_with("socket:["), "only socket links name an inode");
        FuzzCheck(SplitBlanks(line).size() <= line.size(), "no more fields than characters");
    }
    return 0;
}
