#pragma once

#include <array>
#include <cstdint>

#include "platform/ipv6_address.h"

namespace konnexa {

// Rows of the machine's IPv4 tables in the MIB-II layout. All fields are 32-bit unsigned;
// addresses and masks are in network byte order (see endpoint_rows.h), never converted.

// One network adapter (ifTable).
struct MibIfRow {
    std::uint32_t dwIndex = 0;
    std::uint32_t dwType = 0;  // IANA ifType: 6 Ethernet, 24 loopback, 1 other ...
    std::uint32_t dwMtu = 0;
    std::uint32_t dwSpeed = 0;  // bits per second; saturates at 2^32 - 1
    // The same in full (faster adapters pass 4.29 Gbit/s); 0 when unknown. What the adapter
    // table shows.
    std::uint64_t linkSpeed = 0;
    std::uint32_t dwPhysAddrLen = 0;
    std::array<std::uint8_t, 8> bPhysAddr{};
    std::uint32_t dwAdminStatus = 0;  // 1 up, 2 down
    std::uint32_t dwOperStatus = 0;   // 1 up, 2 down, ...
    std::uint32_t dwInOctets = 0;
    std::uint32_t dwInUcastPkts = 0;
    std::uint32_t dwInNUcastPkts = 0;
    std::uint32_t dwInDiscards = 0;
    std::uint32_t dwInErrors = 0;
    std::uint32_t dwInUnknownProtos = 0;
    std::uint32_t dwOutOctets = 0;
    std::uint32_t dwOutUcastPkts = 0;
    std::uint32_t dwOutNUcastPkts = 0;
    std::uint32_t dwOutDiscards = 0;
    std::uint32_t dwOutErrors = 0;
    std::uint32_t dwDescrLen = 0;
    std::array<std::uint8_t, 256> bDescr{};

    friend bool operator==(const MibIfRow&, const MibIfRow&) = default;
};

// ARP entry types.
inline constexpr std::uint32_t kArpTypeOther = 1;
inline constexpr std::uint32_t kArpTypeInvalid = 2;
inline constexpr std::uint32_t kArpTypeDynamic = 3;
inline constexpr std::uint32_t kArpTypeStatic = 4;

// One entry of the ARP cache (ipNetToMediaTable).
struct MibIpNetRow {
    std::uint32_t dwIndex = 0;
    std::uint32_t dwPhysAddrLen = 0;
    std::array<std::uint8_t, 8> bPhysAddr{};
    std::uint32_t dwAddr = 0;
    std::uint32_t dwType = 0;

    friend bool operator==(const MibIpNetRow&, const MibIpNetRow&) = default;
};

// One IPv4 address of the machine (ipAddrTable).
struct MibIpAddrRow {
    std::uint32_t dwAddr = 0;
    std::uint32_t dwIndex = 0;
    std::uint32_t dwMask = 0;
    std::uint32_t dwBCastAddr = 0;  // 1 when the broadcast address has all host bits set
    std::uint32_t dwReasmSize = 0;

    friend bool operator==(const MibIpAddrRow&, const MibIpAddrRow&) = default;
};

// Route types.
inline constexpr std::uint32_t kRouteTypeDirect = 3;
inline constexpr std::uint32_t kRouteTypeIndirect = 4;

// One IPv4 route (ipForwardTable).
struct MibIpForwardRow {
    std::uint32_t dwForwardDest = 0;
    std::uint32_t dwForwardMask = 0;
    std::uint32_t dwForwardPolicy = 0;
    std::uint32_t dwForwardNextHop = 0;
    std::uint32_t dwForwardIfIndex = 0;
    std::uint32_t dwForwardType = 0;
    std::uint32_t dwForwardProto = 0;
    std::uint32_t dwForwardAge = 0;
    std::uint32_t dwForwardNextHopAS = 0;
    std::uint32_t dwForwardMetric1 = 0;

    friend bool operator==(const MibIpForwardRow&, const MibIpForwardRow&) = default;
};

// Rows of the machine's IPv6 tables in the shape of the platform's newer tables: 16 address
// bytes in network order, the interface by index, prefixes by their length.

// States of an IPv6 neighbour (NL_NEIGHBOR_STATE).
inline constexpr std::uint32_t kNeighborUnreachable = 0;
inline constexpr std::uint32_t kNeighborIncomplete = 1;
inline constexpr std::uint32_t kNeighborProbe = 2;
inline constexpr std::uint32_t kNeighborDelay = 3;
inline constexpr std::uint32_t kNeighborStale = 4;
inline constexpr std::uint32_t kNeighborReachable = 5;
inline constexpr std::uint32_t kNeighborPermanent = 6;

// One IPv6 neighbour (MIB_IPNET_ROW2); the link-layer address is cut to eight bytes.
struct MibIpNetRow2 {
    Ipv6Bytes Address{};
    std::uint32_t InterfaceIndex = 0;
    std::uint32_t PhysicalAddressLength = 0;
    std::array<std::uint8_t, 8> PhysicalAddress{};
    std::uint32_t State = kNeighborUnreachable;

    friend bool operator==(const MibIpNetRow2&, const MibIpNetRow2&) = default;
};

// One IPv6 address of the machine (MIB_UNICASTIPADDRESS_ROW).
struct MibUnicastIpAddressRow {
    Ipv6Bytes Address{};
    std::uint32_t InterfaceIndex = 0;
    std::uint32_t OnLinkPrefixLength = 0;

    friend bool operator==(const MibUnicastIpAddressRow&, const MibUnicastIpAddressRow&) = default;
};

// One IPv6 route (MIB_IPFORWARD_ROW2); a route without gateway has the next hop "::".
struct MibIpForwardRow2 {
    std::uint32_t InterfaceIndex = 0;
    Ipv6Bytes DestinationPrefix{};
    std::uint32_t PrefixLength = 0;
    Ipv6Bytes NextHop{};
    std::uint32_t Metric = 0;

    friend bool operator==(const MibIpForwardRow2&, const MibIpForwardRow2&) = default;
};

// The IP layer's counters (RFC 1213 ip group).
struct MibIpStats {
    std::uint32_t dwForwarding = 0;
    std::uint32_t dwDefaultTTL = 0;
    std::uint32_t dwInReceives = 0;
    std::uint32_t dwInHdrErrors = 0;
    std::uint32_t dwInAddrErrors = 0;
    std::uint32_t dwForwDatagrams = 0;
    std::uint32_t dwInUnknownProtos = 0;
    std::uint32_t dwInDiscards = 0;
    std::uint32_t dwInDelivers = 0;
    std::uint32_t dwOutRequests = 0;
    std::uint32_t dwRoutingDiscards = 0;
    std::uint32_t dwOutDiscards = 0;
    std::uint32_t dwOutNoRoutes = 0;
    std::uint32_t dwReasmTimeout = 0;
    std::uint32_t dwReasmReqds = 0;
    std::uint32_t dwReasmOks = 0;
    std::uint32_t dwReasmFails = 0;
    std::uint32_t dwFragOks = 0;
    std::uint32_t dwFragFails = 0;
    std::uint32_t dwFragCreates = 0;
    std::uint32_t dwNumIf = 0;
    std::uint32_t dwNumAddr = 0;
    std::uint32_t dwNumRoutes = 0;

    friend bool operator==(const MibIpStats&, const MibIpStats&) = default;
};

// ICMP counters of one direction.
struct MibIcmpStats {
    std::uint32_t dwMsgs = 0;
    std::uint32_t dwErrors = 0;
    std::uint32_t dwDestUnreachs = 0;
    std::uint32_t dwTimeExcds = 0;
    std::uint32_t dwParmProbs = 0;
    std::uint32_t dwSrcQuenchs = 0;
    std::uint32_t dwRedirects = 0;
    std::uint32_t dwEchos = 0;
    std::uint32_t dwEchoReps = 0;
    std::uint32_t dwTimestamps = 0;
    std::uint32_t dwTimestampReps = 0;
    std::uint32_t dwAddrMasks = 0;
    std::uint32_t dwAddrMaskReps = 0;

    friend bool operator==(const MibIcmpStats&, const MibIcmpStats&) = default;
};

struct MibIcmp {
    MibIcmpStats icmpInStats;
    MibIcmpStats icmpOutStats;

    friend bool operator==(const MibIcmp&, const MibIcmp&) = default;
};

struct MibTcpStats {
    std::uint32_t dwRtoAlgorithm = 0;
    std::uint32_t dwRtoMin = 0;
    std::uint32_t dwRtoMax = 0;
    std::uint32_t dwMaxConn = 0;
    std::uint32_t dwActiveOpens = 0;
    std::uint32_t dwPassiveOpens = 0;
    std::uint32_t dwAttemptFails = 0;
    std::uint32_t dwEstabResets = 0;
    std::uint32_t dwCurrEstab = 0;
    std::uint32_t dwInSegs = 0;
    std::uint32_t dwOutSegs = 0;
    std::uint32_t dwRetransSegs = 0;
    std::uint32_t dwInErrs = 0;
    std::uint32_t dwOutRsts = 0;
    std::uint32_t dwNumConns = 0;

    friend bool operator==(const MibTcpStats&, const MibTcpStats&) = default;
};

struct MibUdpStats {
    std::uint32_t dwInDatagrams = 0;
    std::uint32_t dwNoPorts = 0;
    std::uint32_t dwInErrors = 0;
    std::uint32_t dwOutDatagrams = 0;
    std::uint32_t dwNumAddrs = 0;

    friend bool operator==(const MibUdpStats&, const MibUdpStats&) = default;
};

}  // namespace konnexa
