/*
 * Converts IPv6 endpoint rows that carry IPv4-mapped addresses into IPv4 rows, and defines the
 * sort order for both row kinds. MoveMappedRows removes each convertible row from the IPv6 list
 * and builds an IPv4 row from it. AddMissing then appends only those rows whose key the IPv4 list
 * lacks, and sorts the list again with TcpRowBefore or UdpRowBefore. Ipv4AddressesOf decides
 * convertibility: each side must be mapped or unspecified.
 */
#include "platform/mapped_ipv4_rows.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace konnexa {

namespace {

std::uint32_t Ipv4FieldOfMapped(const Ipv6Bytes& address) {
    // The last four bytes in network order, as an address field holds them.
    return std::uint32_t{address[12]} | (std::uint32_t{address[13]} << 8) |
           (std::uint32_t{address[14]} << 16) | (std::uint32_t{address[15]} << 24);
}

// Address and port as one number that orders like the pair in host byte order.
std::uint64_t EndpointOrderKey(std::uint32_t address, std::uint32_t port) {
    // The address's order value fills the upper bits and the port the lower 16, so keys compare by
    // address first and then by port.
    return (std::uint64_t{AddressOrderValue(address)} << 16) | PortNumber(port);
}

// Adds the rows whose key the rows do not hold yet and puts them all in order.
template <typename Row, typename Key, typename Before>
void AddMissing(std::vector<Row>& rows, std::vector<Row> added, Key key, Before before) {
    if (added.empty()) {
        return;
    }
    // A sorted copy of the held keys lets each added row be checked by binary search; added rows
    // are not checked against each other.
    std::vector<decltype(key(rows.front()))> held;
    held.reserve(rows.size());
    for (const Row& row : rows) {
        held.push_back(key(row));
    }
    std::sort(held.begin(), held.end());
    for (Row& row : added) {
        if (!std::binary_search(held.begin(), held.end(), key(row))) {
            rows.push_back(std::move(row));
        }
    }
    // stable_sort keeps rows that compare equal in their earlier order, with held rows ahead of
    // added ones.
    std::stable_sort(rows.begin(), rows.end(), before);
}

}  // namespace

std::optional<Ipv4AddressPair> Ipv4AddressesOf(const Ipv6Bytes& local, const Ipv6Bytes& remote,
                                               bool unspecifiedTakesIpv4) {
    const bool localAny = IsUnspecified(local);
    const bool remoteAny = IsUnspecified(remote);
    // When both sides are unspecified, the row is taken as IPv4 only if the caller asks; both
    // MoveMappedRows pass false, so such rows stay IPv6.
    if (localAny && remoteAny) {
        if (!unspecifiedTakesIpv4) {
            return std::nullopt;
        }
    } else if (!(localAny || IsIpv4Mapped(local)) || !(remoteAny || IsIpv4Mapped(remote))) {
        return std::nullopt;
    }
    // An unspecified side becomes the IPv4 address 0.
    return Ipv4AddressPair{localAny ? 0 : Ipv4FieldOfMapped(local),
                           remoteAny ? 0 : Ipv4FieldOfMapped(remote)};
}

bool IsIpv6Endpoint(const Ipv6Bytes& local, const Ipv6Bytes& remote) {
    // A row with either side mapped does not count as IPv6 here.
    return !IsIpv4Mapped(local) && !IsIpv4Mapped(remote);
}

bool TcpRowBefore(const TcpEndpointRow& a, const TcpEndpointRow& b) {
    return std::tuple(EndpointOrderKey(a.dwLocalAddr, a.dwLocalPort),
                      EndpointOrderKey(a.dwRemoteAddr, a.dwRemotePort), a.dwState, a.dwOwningPid) <
           std::tuple(EndpointOrderKey(b.dwLocalAddr, b.dwLocalPort),
                      EndpointOrderKey(b.dwRemoteAddr, b.dwRemotePort), b.dwState, b.dwOwningPid);
}

bool UdpRowBefore(const UdpEndpointRow& a, const UdpEndpointRow& b) {
    return std::pair(EndpointOrderKey(a.dwLocalAddr, a.dwLocalPort), a.dwOwningPid) <
           std::pair(EndpointOrderKey(b.dwLocalAddr, b.dwLocalPort), b.dwOwningPid);
}

void MoveMappedRows(std::vector<Tcp6EndpointRow>& from, std::vector<TcpEndpointRow>& to) {
    std::vector<TcpEndpointRow> mapped;
    std::erase_if(from, [&mapped](const Tcp6EndpointRow& row) {
        const auto addresses = Ipv4AddressesOf(row.ucLocalAddr, row.ucRemoteAddr, false);
        if (!addresses) {
            return false;
        }
        mapped.push_back(TcpEndpointRow{row.dwState, addresses->local, row.dwLocalPort,
                                        addresses->remote, row.dwRemotePort, row.dwOwningPid,
                                        row.bytesSent, row.bytesReceived, row.trafficKnown});
        return true;
    });
    AddMissing(
        to, std::move(mapped),
        [](const TcpEndpointRow& row) {
            // The key leaves out state and pid, so an IPv4 row already held for the same addresses
            // and ports keeps its place and the mapped copy is dropped.
            return std::tuple(row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort);
        },
        TcpRowBefore);
}

void MoveMappedRows(std::vector<Udp6EndpointRow>& from, std::vector<UdpEndpointRow>& to) {
    std::vector<UdpEndpointRow> mapped;
    std::erase_if(from, [&mapped](const Udp6EndpointRow& row) {
        // A UDP row has no remote side: only its local address tells.
        const auto addresses = Ipv4AddressesOf(row.ucLocalAddr, Ipv6Bytes{}, false);
        if (!addresses) {
            return false;
        }
        mapped.push_back(UdpEndpointRow{addresses->local, row.dwLocalPort, row.dwOwningPid});
        return true;
    });
    AddMissing(
        to, std::move(mapped),
        [](const UdpEndpointRow& row) {
            // Unlike TCP, the pid is part of the key, so the same local endpoint owned by another
            // process is still added.
            return std::tuple(row.dwLocalAddr, row.dwLocalPort, row.dwOwningPid);
        },
        UdpRowBefore);
}

}  // namespace konnexa
