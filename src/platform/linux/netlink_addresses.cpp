/*
 * Reads the kernel's IPv4 addresses through a route-netlink RTM_GETADDR dump. ReadIpv4Addresses
 * runs the dump and hands each datagram to ParseAddressDatagram. That function walks the messages
 * and passes each RTM_NEWADDR payload to ParseAddressMessage, which builds one row. Rows gather in
 * the caller's vector across datagrams and are sorted once the dump ends.
 */
#include "platform/linux/netlink_addresses.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/endpoint_rows.h"
#include "platform/linux/route_netlink_dump.h"

namespace konnexa {

namespace {

// Reads the attributes of one RTM_NEWADDR message into a row; false when it is no IPv4 address.
bool ParseAddressMessage(std::span<const std::byte> payload, MibIpAddrRow& row) {
    ifaddrmsg info{};
    if (payload.size() < sizeof info) {
        return false;
    }
    // The header is copied out rather than read in place, so the payload's alignment does not
    // matter.
    std::memcpy(&info, payload.data(), sizeof info);
    if (info.ifa_family != AF_INET) {
        return false;
    }
    std::uint32_t local = 0;
    std::uint32_t address = 0;
    std::uint32_t broadcast = 0;
    bool hasLocal = false;
    bool hasAddress = false;
    bool hasBroadcast = false;
    ForEachAttribute(AttributesAfter(payload, sizeof info),
                     [&](std::uint16_t type, std::span<const std::byte> data) {
                         // Attributes shorter than four bytes are ignored; longer ones contribute
                         // only their first four bytes.
                         if (data.size() < 4) {
                             return;
                         }
                         std::uint32_t value = 0;
                         std::memcpy(&value, data.data(), 4);
                         switch (type) {
                             case IFA_LOCAL:
                                 local = value;
                                 hasLocal = true;
                                 break;
                             case IFA_ADDRESS:
                                 address = value;
                                 hasAddress = true;
                                 break;
                             case IFA_BROADCAST:
                                 broadcast = value;
                                 hasBroadcast = true;
                                 break;
                             default:
                                 break;
                         }
                     });
    if (!hasLocal && !hasAddress) {
        return false;
    }
    // On a point-to-point link IFA_ADDRESS is the peer; the own address is IFA_LOCAL.
    row.dwAddr = hasLocal ? local : address;
    row.dwIndex = info.ifa_index;
    // For example, a prefix length of 24 gives the mask 255.255.255.0.
    row.dwMask = MaskOfPrefix(info.ifa_prefixlen);
    const std::uint32_t hostBits = ~row.dwMask;
    row.dwBCastAddr = hasBroadcast && hostBits != 0 && (broadcast & hostBits) == hostBits ? 1 : 0;
    // A fixed reassembly size; none is read from the message.
    row.dwReasmSize = 65535;
    return true;
}

}  // namespace

std::uint32_t MaskOfPrefix(std::uint32_t prefixLength) {
    const std::uint32_t bits = std::min<std::uint32_t>(prefixLength, 32);
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 is handled on its own. Prefix 24
    // gives 0xFFFFFF00 before htonl, and 40 is capped to 32, giving all ones.
    const std::uint32_t hostOrder = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return htonl(hostOrder);
}

AddressDumpState ParseAddressDatagram(std::span<const std::byte> datagram,
                                      std::vector<MibIpAddrRow>& rows, int& error) {
    return WalkDumpDatagram(datagram, error,
                            [&rows](std::uint16_t type, std::span<const std::byte> payload) {
                                MibIpAddrRow row;
                                // Messages of other types, and RTM_NEWADDR messages of other
                                // families, add nothing.
                                if (type == RTM_NEWADDR && ParseAddressMessage(payload, row)) {
                                    rows.push_back(row);
                                }
                            });
}

int ReadIpv4Addresses(std::vector<MibIpAddrRow>& rows) {
    rows.clear();
    const int error = RunRouteDump(RTM_GETADDR, AF_INET, sizeof(ifaddrmsg),
                                   [&rows](std::span<const std::byte> datagram, int& failure) {
                                       return ParseAddressDatagram(datagram, rows, failure);
                                   });
    // Rows gathered from earlier datagrams are discarded on failure, so a caller sees all
    // addresses or none.
    if (error != 0) {
        rows.clear();
        return error;
    }
    // Sorted by AddressOrderValue of the address; the same address on several interfaces keeps the
    // order of the dump.
    std::stable_sort(rows.begin(), rows.end(), [](const MibIpAddrRow& a, const MibIpAddrRow& b) {
        return AddressOrderValue(a.dwAddr) < AddressOrderValue(b.dwAddr);
    });
    return 0;
}

}  // namespace konnexa
