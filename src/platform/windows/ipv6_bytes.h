#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <cstring>

#include "platform/ipv6_address.h"

namespace konnexa {

// The sixteen bytes of an IPv6 address as the IP Helper rows carry it, in network order.
inline Ipv6Bytes BytesOf(const UCHAR (&address)[16]) {
    Ipv6Bytes bytes{};
    std::memcpy(bytes.data(), address, bytes.size());
    return bytes;
}

inline Ipv6Bytes BytesOf(const IN6_ADDR& address) {
    Ipv6Bytes bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

}  // namespace konnexa
