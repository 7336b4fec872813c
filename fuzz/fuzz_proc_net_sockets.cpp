// /proc/net/tcp and /proc/net/udp, and the socket links of /proc/<pid>/fd: any text parses
// without harm, one socket at most per line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/kernel_socket.h"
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
    for (const std::string_view line : lines) {
        const std::uint64_t inode = SocketInodeOfLink(line);
        FuzzCheck(inode == 0 || line.starts_with("socket:["), "only socket links name an inode");
        FuzzCheck(SplitBlanks(line).size() <= line.size(), "no more fields than characters");
    }
    return 0;
}
