#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/linux/netlink_addresses.h"
#include "platform/network_table_rows.h"

namespace konnexa {

// The IPv6 neighbour, address and route tables of the kernel, each from one route netlink dump
// with the family AF_INET6.
//
// Each datagram parser adds the rows of one received datagram of its dump and answers as
// ParseAddressDatagram does: Done at NLMSG_DONE, Failed at NLMSG_ERROR (error holds the
// kernel's errno) or at a message that runs past the datagram (EBADMSG), More otherwise.
// Messages of another family or type, too short or without the address they are about are
// skipped; attributes that are too short are left out.

// RTM_NEWNEIGH messages. Entries the kernel keeps without resolving anything (no state, or
// "noarp" alone) and proxy entries are no neighbours and are skipped, as the IPv4 cache leaves
// them out; an entry without a valid link-layer address (incomplete, failed) has none.
AddressDumpState ParseNeighbourDatagram(std::span<const std::byte> datagram,
                                        std::vector<MibIpNetRow2>& rows, int& error);

// RTM_NEWADDR messages: the own address (IFA_LOCAL where the kernel gives one, else
// IFA_ADDRESS), interface and prefix length.
AddressDumpState ParseIpv6AddressDatagram(std::span<const std::byte> datagram,
                                          std::vector<MibUnicastIpAddressRow>& rows, int& error);

// RTM_NEWROUTE messages of the main table, as the IPv4 routes are those of the main table;
// routes the kernel made from others (cached clones) and local, broadcast, anycast and
// multicast routes are left out. A route over several next hops gives a row for each.
AddressDumpState ParseIpv6RouteDatagram(std::span<const std::byte> datagram,
                                        std::vector<MibIpForwardRow2>& rows, int& error);

// The dumps themselves over a route netlink socket: 0 or an errno, rows sorted as the
// platform's tables are (neighbours by interface and address, addresses by address, routes by
// prefix, prefix length and metric). A kernel without IPv6 lists none.
int ReadIpv6Neighbours(std::vector<MibIpNetRow2>& rows);
int ReadIpv6Addresses(std::vector<MibUnicastIpAddressRow>& rows);
int ReadIpv6Routes(std::vector<MibIpForwardRow2>& rows);

}  // namespace konnexa
