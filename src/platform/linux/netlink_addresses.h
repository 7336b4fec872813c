#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/network_table_rows.h"

namespace konnexa {

// How far a datagram of an address dump got.
enum class AddressDumpState { More, Done, Failed };

// Adds the IPv4 addresses of one datagram of an RTM_GETADDR dump (RTM_NEWADDR messages) to
// rows. Done at NLMSG_DONE; Failed at NLMSG_ERROR (error holds the kernel's errno) or at a
// message that runs past the datagram (EBADMSG). Attributes that are too short are skipped.
AddressDumpState ParseAddressDatagram(std::span<const std::byte> datagram,
                                      std::vector<MibIpAddrRow>& rows, int& error);

// The mask field of a prefix length (0 to 32, longer counts as 32), in network byte order.
std::uint32_t MaskOfPrefix(std::uint32_t prefixLength);

// Dumps the kernel's IPv4 addresses over a route netlink socket, in address order; 0 or an
// errno.
int ReadIpv4Addresses(std::vector<MibIpAddrRow>& rows);

}  // namespace konnexa
