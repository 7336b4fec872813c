#include "platform/linux/mapped_ipv4.h"

#include <netinet/tcp.h>

#include <algorithm>

namespace konnexa {

namespace {

constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool IsAny(const std::array<std::uint8_t, 16>& address) {
    return std::all_of(address.begin(), address.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool IsMapped(const std::array<std::uint8_t, 16>& address) {
    return std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.begin());
}

// A listener, or a socket that is only bound (every unconnected UDP socket): only these may
// have :: on both sides.
bool IsUnconnected(std::uint8_t linuxState) {
    return linuxState == TCP_LISTEN || linuxState == TCP_CLOSE;
}

}  // namespace

std::optional<KernelSocket> Ipv4EndpointOf(const Inet6Socket& socket) {
    const bool localAny = IsAny(socket.localAddr);
    const bool remoteAny = IsAny(socket.remoteAddr);
    if (localAny && remoteAny) {
        if (!socket.takesIpv4 || !IsUnconnected(socket.linuxState)) {
            return std::nullopt;
        }
    } else if (!(localAny || IsMapped(socket.localAddr)) ||
               !(remoteAny || IsMapped(socket.remoteAddr))) {
        return std::nullopt;
    }
    KernelSocket ipv4;
    ipv4.localAddr = localAny ? 0 : AddressFieldFromBytes(&socket.localAddr[12]);
    ipv4.localPort = socket.localPort;
    ipv4.remoteAddr = remoteAny ? 0 : AddressFieldFromBytes(&socket.remoteAddr[12]);
    ipv4.remotePort = socket.remotePort;
    ipv4.inode = socket.inode;
    ipv4.cookie = socket.cookie;
    ipv4.linuxState = socket.linuxState;
    return ipv4;
}

bool IsIpv6Endpoint(const Inet6Socket& socket) {
    return !IsMapped(socket.localAddr) && !IsMapped(socket.remoteAddr);
}

std::array<std::uint8_t, 16> MappedAddressBytes(std::uint32_t address) {
    std::array<std::uint8_t, 16> bytes{};
    std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin());
    AddressFieldToBytes(address, &bytes[12]);
    return bytes;
}

}  // namespace konnexa
