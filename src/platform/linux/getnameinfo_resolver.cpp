/*
 * Asks the system resolver, through getnameinfo, for the host name of an IPv4 or IPv6 address.
 * Both entry points fill a zeroed socket address of their family and share one template, which
 * passes that structure's own size.
 */
#include "platform/linux/getnameinfo_resolver.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace konnexa {
namespace {

// The name of a socket address, by the system's resolver; its error code when there is none.
template <typename SocketAddress>
int NameOf(const SocketAddress& socketAddress, std::string& name) {
    char host[NI_MAXHOST] = {};
    const int result =
        getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                    sizeof host, nullptr, 0, NI_NAMEREQD);
    if (result != 0) {
        return result;
    }
    name.assign(host, strnlen(host, sizeof host));
    return 0;
}

}  // namespace

int SystemReverseLookup(std::uint32_t address, std::string& name) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // The address is stored unchanged, so the caller must pass it in network byte order.
    socketAddress.sin_addr.s_addr = address;
    return NameOf(socketAddress, name);
}

int SystemReverseLookup6(const Ipv6Address& address, std::string& name) {
    sockaddr_in6 socketAddress{};
    socketAddress.sin6_family = AF_INET6;
    std::memcpy(&socketAddress.sin6_addr, address.bytes.data(), address.bytes.size());
    socketAddress.sin6_scope_id = address.scopeId;
    return NameOf(socketAddress, name);
}

}  // namespace konnexa
