/*
 * Reads the kernel's IPv6 neighbours, addresses and main-table routes through three route-netlink
 * dumps. Each Read function clears its vector, runs Dump with a request type and header size, and
 * has every datagram walked by the matching datagram parser. That parser picks out one message
 * type and gives each payload to a message parser, which filters it and builds zero or more rows.
 * Rows gather across datagrams; on failure they are all dropped, and on success they are
 * stable-sorted. A kernel that refuses the IPv6 family yields an empty table and status 0.
 */
#include "platform/linux/netlink_ipv6_tables.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>

#include "platform/linux/route_netlink_dump.h"

namespace konnexa {

namespace {

// Takes the first 16 bytes of an attribute. A shorter attribute gives nothing.
std::optional<Ipv6Bytes> AddressOf(std::span<const std::byte> data) {
    Ipv6Bytes address{};
    if (data.size() < address.size()) {
        return std::nullopt;
    }
    std::memcpy(address.data(), data.data(), address.size());
    return address;
}

// Takes the first four bytes in host byte order, the order netlink uses for numbers; shorter data
// gives nothing.
std::optional<std::uint32_t> NumberOf(std::span<const std::byte> data) {
    std::uint32_t value = 0;
    if (data.size() < sizeof value) {
        return std::nullopt;
    }
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

// The kernel's neighbour states in the platform's numbering.
std::uint32_t NeighborState(std::uint16_t state) {
    if ((state & NUD_PERMANENT) != 0) {
        return kNeighborPermanent;
    }
    if ((state & NUD_REACHABLE) != 0) {
        return kNeighborReachable;
    }
    if ((state & NUD_STALE) != 0) {
        return kNeighborStale;
    }
    if ((state & NUD_DELAY) != 0) {
        return kNeighborDelay;
    }
    if ((state & NUD_PROBE) != 0) {
        return kNeighborProbe;
    }
    if ((state & NUD_INCOMPLETE) != 0) {
        return kNeighborIncomplete;
    }
    return kNeighborUnreachable;  // failed
}

std::optional<MibIpNetRow2> ParseNeighbourMessage(std::span<const std::byte> payload) {
    ndmsg info{};
    if (payload.size() < sizeof info) {
        return std::nullopt;
    }
    std::memcpy(&info, payload.data(), sizeof info);
    // An entry with no state beyond "noarp" resolves nothing (multicast, loopback).
    if (info.ndm_family != AF_INET6 || (info.ndm_state & ~NUD_NOARP) == 0 ||
        (info.ndm_flags & NTF_PROXY) != 0) {
        // Entries of other families and proxy entries, which the host answers for on others'
        // behalf, give no row either.
        return std::nullopt;
    }
    MibIpNetRow2 row;
    row.InterfaceIndex = static_cast<std::uint32_t>(info.ndm_ifindex);
    row.State = NeighborState(info.ndm_state);
    // Only an entry that the kernel could resolve shows its link-layer address, as the IPv4
    // cache shows none for an incomplete or failed one.
    const bool resolved = row.State != kNeighborIncomplete && row.State != kNeighborUnreachable;
    bool hasAddress = false;
    // The order of attributes does not matter, because resolved is fixed from the header before
    // any attribute is read.
    ForEachAttribute(AttributesAfter(payload, sizeof info),
                     [&](std::uint16_t type, std::span<const std::byte> data) {
                         if (type == NDA_DST) {
                             if (const auto address = AddressOf(data)) {
                                 row.Address = *address;
                                 hasAddress = true;
                             }
                         } else if (type == NDA_LLADDR && resolved) {
                             row.PhysicalAddressLength = static_cast<std::uint32_t>(data.size());
                             // Copies at most as many bytes as the row's array holds, however long
                             // the attribute is.
                             std::memcpy(row.PhysicalAddress.data(), data.data(),
                                         std::min(data.size(), row.PhysicalAddress.size()));
                         }
                     });
    // A message without an NDA_DST attribute of at least 16 bytes gives no row.
    if (!hasAddress) {
        return std::nullopt;
    }
    return row;
}

std::optional<MibUnicastIpAddressRow> ParseAddressMessage(std::span<const std::byte> payload) {
    ifaddrmsg info{};
    if (payload.size() < sizeof info) {
        return std::nullopt;
    }
    std::memcpy(&info, payload.data(), sizeof info);
    if (info.ifa_family != AF_INET6) {
        return std::nullopt;
    }
    // Each variable holds the last attribute of its type, so a later attribute shorter than 16
    // bytes resets it to empty.
    std::optional<Ipv6Bytes> local;
    std::optional<Ipv6Bytes> address;
    ForEachAttribute(AttributesAfter(payload, sizeof info),
                     [&](std::uint16_t type, std::span<const std::byte> data) {
                         if (type == IFA_LOCAL) {
                             local = AddressOf(data);
                         } else if (type == IFA_ADDRESS) {
                             address = AddressOf(data);
                         }
                     });
    // Without either address the message gives no row. The prefix length below is capped at 128,
    // so 200 reads as 128.
    if (!local && !address) {
        return std::nullopt;
    }
    // On a point-to-point link IFA_ADDRESS is the peer; the own address is IFA_LOCAL.
    return MibUnicastIpAddressRow{local ? *local : *address, info.ifa_index,
                                  std::min<std::uint32_t>(info.ifa_prefixlen, 128)};
}

// Adds the rows of one RTM_NEWROUTE message: one, or one per next hop of a multipath route.
void ParseRouteMessage(std::span<const std::byte> payload, std::vector<MibIpForwardRow2>& rows) {
    rtmsg info{};
    if (payload.size() < sizeof info) {
        return;
    }
    std::memcpy(&info, payload.data(), sizeof info);
    // Cloned entries, the kernel's route-cache copies, are skipped, and so are all families other
    // than IPv6.
    if (info.rtm_family != AF_INET6 || (info.rtm_flags & RTM_F_CLONED) != 0) {
        return;
    }
    // Only unicast routes and the three kinds that refuse traffic are listed.
    switch (info.rtm_type) {
        case RTN_UNICAST:
        case RTN_UNREACHABLE:
        case RTN_BLACKHOLE:
        case RTN_PROHIBIT:
            break;
        default:
            return;  // local, broadcast, anycast, multicast and the like
    }
    // rtm_table holds only eight bits; an RTA_TABLE attribute, read below, carries the full table
    // id and replaces it.
    std::uint32_t table = info.rtm_table;
    MibIpForwardRow2 route;
    route.PrefixLength = std::min<std::uint32_t>(info.rtm_dst_len, 128);
    std::span<const std::byte> nextHops;
    ForEachAttribute(AttributesAfter(payload, sizeof info), [&](std::uint16_t type,
                                                                std::span<const std::byte> data) {
        switch (type) {
            case RTA_DST:
                // A destination or gateway attribute shorter than 16 bytes leaves the field as it
                // was.
                route.DestinationPrefix = AddressOf(data).value_or(route.DestinationPrefix);
                break;
            case RTA_GATEWAY:
                route.NextHop = AddressOf(data).value_or(route.NextHop);
                break;
            case RTA_OIF:
                // A short OIF or PRIORITY attribute sets the field to 0, unlike the address
                // fields.
                route.InterfaceIndex = NumberOf(data).value_or(0);
                break;
            case RTA_PRIORITY:
                route.Metric = NumberOf(data).value_or(0);
                break;
            case RTA_TABLE:
                table = NumberOf(data).value_or(table);
                break;
            case RTA_MULTIPATH:
                nextHops = data;
                break;
            default:
                break;
        }
    });
    // The table check waits until all attributes are read, because RTA_TABLE may come after the
    // others.
    if (table != RT_TABLE_MAIN) {
        return;
    }
    // A route without RTA_MULTIPATH gives one row with the interface and gateway from its
    // top-level attributes.
    if (nextHops.empty()) {
        rows.push_back(route);
        return;
    }
    std::size_t offset = 0;
    // Each next hop is an rtnexthop header followed by its own attributes. The loop stops when
    // fewer bytes remain than a header needs.
    while (offset + sizeof(rtnexthop) <= nextHops.size()) {
        rtnexthop hop{};
        std::memcpy(&hop, nextHops.data() + offset, sizeof hop);
        // A hop whose length is shorter than its header, or that runs past the multipath data,
        // ends the walk; hops already added stay.
        if (hop.rtnh_len < sizeof hop || hop.rtnh_len > nextHops.size() - offset) {
            break;
        }
        // Each hop's row starts as a copy of the route, so it shares the destination, prefix and
        // metric. A hop without RTA_GATEWAY keeps the route's gateway.
        MibIpForwardRow2 row = route;
        row.InterfaceIndex = static_cast<std::uint32_t>(hop.rtnh_ifindex);
        ForEachAttribute(nextHops.subspan(offset + sizeof hop, hop.rtnh_len - sizeof hop),
                         [&row](std::uint16_t type, std::span<const std::byte> data) {
                             if (type == RTA_GATEWAY) {
                                 row.NextHop = AddressOf(data).value_or(row.NextHop);
                             }
                         });
        rows.push_back(row);
        // RTNH_ALIGN rounds up to four bytes: a length of 28 advances 28, and a length of 30
        // advances 32.
        offset += RTNH_ALIGN(hop.rtnh_len);
    }
}

// A kernel without IPv6 refuses the family; that is a table without rows.
int Dump(std::uint16_t type, std::size_t bodySize,
         const std::function<AddressDumpState(std::span<const std::byte>, int&)>& onDatagram) {
    // EAFNOSUPPORT becomes 0, so the caller goes on to sort whatever rows it has, which are none
    // when the kernel refused.
    const int error = RunRouteDump(type, AF_INET6, bodySize, onDatagram);
    return error == EAFNOSUPPORT ? 0 : error;
}

}  // namespace

// The three datagram parsers differ only in the message type they accept and the parser they hand
// it to. The walk, its More/Done/Failed state and the error come from WalkDumpDatagram.
AddressDumpState ParseNeighbourDatagram(std::span<const std::byte> datagram,
                                        std::vector<MibIpNetRow2>& rows, int& error) {
    return WalkDumpDatagram(datagram, error,
                            [&rows](std::uint16_t type, std::span<const std::byte> payload) {
                                if (type != RTM_NEWNEIGH) {
                                    return;
                                }
                                if (const auto row = ParseNeighbourMessage(payload)) {
                                    rows.push_back(*row);
                                }
                            });
}

AddressDumpState ParseIpv6AddressDatagram(std::span<const std::byte> datagram,
                                          std::vector<MibUnicastIpAddressRow>& rows, int& error) {
    return WalkDumpDatagram(datagram, error,
                            [&rows](std::uint16_t type, std::span<const std::byte> payload) {
                                if (type != RTM_NEWADDR) {
                                    return;
                                }
                                if (const auto row = ParseAddressMessage(payload)) {
                                    rows.push_back(*row);
                                }
                            });
}

AddressDumpState ParseIpv6RouteDatagram(std::span<const std::byte> datagram,
                                        std::vector<MibIpForwardRow2>& rows, int& error) {
    return WalkDumpDatagram(datagram, error,
                            [&rows](std::uint16_t type, std::span<const std::byte> payload) {
                                if (type == RTM_NEWROUTE) {
                                    ParseRouteMessage(payload, rows);
                                }
                            });
}

int ReadIpv6Neighbours(std::vector<MibIpNetRow2>& rows) {
    rows.clear();
    const int error = Dump(RTM_GETNEIGH, sizeof(ndmsg), [&rows](auto datagram, int& failure) {
        return ParseNeighbourDatagram(datagram, rows, failure);
    });
    // Rows gathered before a failing datagram are dropped, so a failed dump returns an empty
    // table.
    if (error != 0) {
        rows.clear();
        return error;
    }
    // Sorted by interface, then address; the stable sort keeps the order of the dump for
    // duplicates.
    std::stable_sort(rows.begin(), rows.end(), [](const MibIpNetRow2& a, const MibIpNetRow2& b) {
        return std::tie(a.InterfaceIndex, a.Address) < std::tie(b.InterfaceIndex, b.Address);
    });
    return 0;
}

int ReadIpv6Addresses(std::vector<MibUnicastIpAddressRow>& rows) {
    rows.clear();
    const int error = Dump(RTM_GETADDR, sizeof(ifaddrmsg), [&rows](auto datagram, int& failure) {
        return ParseIpv6AddressDatagram(datagram, rows, failure);
    });
    if (error != 0) {
        rows.clear();
        return error;
    }
    // The address is the first key here and the interface the second, the reverse of the neighbour
    // table.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MibUnicastIpAddressRow& a, const MibUnicastIpAddressRow& b) {
                         return std::tie(a.Address, a.InterfaceIndex) <
                                std::tie(b.Address, b.InterfaceIndex);
                     });
    return 0;
}

int ReadIpv6Routes(std::vector<MibIpForwardRow2>& rows) {
    rows.clear();
    const int error = Dump(RTM_GETROUTE, sizeof(rtmsg), [&rows](auto datagram, int& failure) {
        return ParseIpv6RouteDatagram(datagram, rows, failure);
    });
    if (error != 0) {
        rows.clear();
        return error;
    }
    // Sorted by destination, then prefix length, then metric, so among routes to the same prefix
    // the lower metric comes first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MibIpForwardRow2& a, const MibIpForwardRow2& b) {
                         return std::tie(a.DestinationPrefix, a.PrefixLength, a.Metric) <
                                std::tie(b.DestinationPrefix, b.PrefixLength, b.Metric);
                     });
    return 0;
}

}  // namespace konnexa
