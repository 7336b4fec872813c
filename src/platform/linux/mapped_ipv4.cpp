/*
 * Converts between the kernel's IPv6 socket entries and IPv4 endpoints. A socket becomes an IPv4
 * endpoint when its addresses hold mapped IPv4 ones, and IPv4 address fields are turned back into
 * mapped bytes for lookups by address.
 */
#include "platform/linux/mapped_ipv4.h"

#include <netinet/tcp.h>

#include <algorithm>

#include "platform/mapped_ipv4_rows.h"

namespace konnexa {

namespace {

// Ten zero bytes and then two 0xFF bytes: the ::ffff: prefix that comes before the four IPv4
// bytes.
constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

// A listener, or a socket that is only bound (every unconnected UDP socket): only these may
// have :: on both sides.
bool IsUnconnected(std::uint8_t linuxState) {
    return linuxState == TCP_LISTEN || linuxState == TCP_CLOSE;
}

}  // namespace

std::optional<KernelSocket> Ipv4EndpointOf(const Inet6Socket& socket) {
    // Only a listening or merely bound socket that takes IPv4 may have both :: addresses read as
    // 0.0.0.0.
    const auto addresses = Ipv4AddressesOf(socket.localAddr, socket.remoteAddr,
                                           socket.takesIpv4 && IsUnconnected(socket.linuxState));
    if (!addresses) {
        return std::nullopt;
    }
    KernelSocket ipv4;
    ipv4.localAddr = addresses->local;
    ipv4.localPort = socket.localPort;
    ipv4.remoteAddr = addresses->remote;
    ipv4.remotePort = socket.remotePort;
    ipv4.inode = socket.inode;
    ipv4.cookie = socket.cookie;
    ipv4.linuxState = socket.linuxState;
    return ipv4;
}

bool IsIpv6Endpoint(const Inet6Socket& socket) {
    return IsIpv6Endpoint(socket.localAddr, socket.remoteAddr);
}

std::array<std::uint8_t, 16> MappedAddressBytes(std::uint32_t address) {
    std::array<std::uint8_t, 16> bytes{};
    std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin());
    AddressFieldToBytes(address, &bytes[12]);
    return bytes;
}

}  // namespace konnexa
