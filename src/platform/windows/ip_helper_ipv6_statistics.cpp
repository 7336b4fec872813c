/*
 * Reads the system's IPv6 IP, ICMP and UDP counters through extended IP Helper calls that are
 * bound by name at construction, and returns them in the program's own record types. A read
 * returns false and leaves its output untouched when its function is missing or fails. The IP and
 * UDP records are copied bit for bit, while the ICMP record has its per-type counts picked into
 * fixed per-direction fields.
 */
#include "platform/windows/ip_helper_ipv6_statistics.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <bit>

#include "platform/windows/ip_helper_binding.h"

namespace konnexa {
namespace {

// The ICMPv6 message types (RFC 4443, RFC 4861) that have a row of the ICMP list.
constexpr int kDestinationUnreachable = 1;
constexpr int kTimeExceeded = 3;
constexpr int kParameterProblem = 4;
constexpr int kEchoRequest = 128;
constexpr int kEchoReply = 129;
constexpr int kRedirect = 137;

// Only the listed types reach a field. The counts of every other ICMPv6 type in the array, such as
// neighbour solicitation, are dropped.
MibIcmpStats Direction(const MIBICMPSTATS_EX& counts) {
    MibIcmpStats stats;
    stats.dwMsgs = counts.dwMsgs;
    stats.dwErrors = counts.dwErrors;
    stats.dwDestUnreachs = counts.rgdwTypeCount[kDestinationUnreachable];
    stats.dwTimeExcds = counts.rgdwTypeCount[kTimeExceeded];
    stats.dwParmProbs = counts.rgdwTypeCount[kParameterProblem];
    stats.dwRedirects = counts.rgdwTypeCount[kRedirect];
    stats.dwEchos = counts.rgdwTypeCount[kEchoRequest];
    stats.dwEchoReps = counts.rgdwTypeCount[kEchoReply];
    return stats;
}

}  // namespace

// The library is not checked here, because BindFunction gives null for a null module, so all three
// reads then report false.
IpHelperIpv6Statistics::IpHelperIpv6Statistics() : library_(LoadLibraryA("iphlpapi.dll")) {
    const HMODULE library = library_.Get();
    getIpStatisticsEx_ = BindFunction<FamilyCall>(library, "GetIpStatisticsEx");
    getIcmpStatisticsEx_ = BindFunction<FamilyCall>(library, "GetIcmpStatisticsEx");
    getUdpStatisticsEx_ = BindFunction<FamilyCall>(library, "GetUdpStatisticsEx");
}

bool IpHelperIpv6Statistics::ReadIp(MibIpStats& stats) const {
    MIB_IPSTATS record{};
    if (getIpStatisticsEx_ == nullptr || getIpStatisticsEx_(&record, AF_INET6) != NO_ERROR) {
        return false;
    }
    // bit_cast compiles only when both types have the same size and are trivially copyable.
    stats = std::bit_cast<MibIpStats>(record);
    return true;
}

bool IpHelperIpv6Statistics::ReadIcmp(MibIcmp& stats) const {
    MIB_ICMP_EX record{};
    if (getIcmpStatisticsEx_ == nullptr || getIcmpStatisticsEx_(&record, AF_INET6) != NO_ERROR) {
        return false;
    }
    stats = {Direction(record.icmpInStats), Direction(record.icmpOutStats)};
    return true;
}

bool IpHelperIpv6Statistics::ReadUdp(MibUdpStats& stats) const {
    MIB_UDPSTATS record{};
    if (getUdpStatisticsEx_ == nullptr || getUdpStatisticsEx_(&record, AF_INET6) != NO_ERROR) {
        return false;
    }
    stats = std::bit_cast<MibUdpStats>(record);
    return true;
}

}  // namespace konnexa
