/*
 * Implements the IPv4 table readers, the counter readers and the TCP entry setter on top of the IP
 * Helper library. The four table readers share ReadTable, which sizes and fills one buffer and
 * hands each row to a lambda that copies it into the program's row type. A failed read leaves the
 * vector empty. The adapter reader also asks ReadLinkSpeed, through the IPv6 function set in
 * ipv6_, for a 64-bit speed. The counter readers copy the system record bit for bit and write the
 * caller's record only on success.
 */
#include "platform/windows/ip_helper_network_tables.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace konnexa {
namespace {

// The counter records have the platform's layout field for field.
static_assert(sizeof(MIB_IPSTATS) == sizeof(MibIpStats));
// std::bit_cast below only compiles for types of equal size; these asserts state that need with
// their own message.
static_assert(sizeof(MIB_ICMP) == sizeof(MibIcmp));
static_assert(sizeof(MIB_TCPSTATS) == sizeof(MibTcpStats));
static_assert(sizeof(MIB_UDPSTATS) == sizeof(MibUdpStats));

// Size query (no buffer, size 0), then one fill of a zero-filled buffer of that size; each
// row of the filled table is handed to add. An empty size is an empty table.
template <typename Table, typename Call, typename Add>
std::uint32_t ReadTable(Call call, Add add) {
    // The first call's result is not checked: only the size it reports matters.
    ULONG size = 0;
    call(nullptr, &size);
    // A size of 0 is taken as an empty table, and the call returns 0.
    if (size == 0) {
        return NO_ERROR;
    }
    // Whole 8-byte words round the size up and align the buffer for the table's fields. For
    // example, 100 bytes gives 13 words, which is 104 bytes.
    std::vector<std::uint64_t> buffer((size + 7) / 8);
    // The byte count is saved before the second call, which may rewrite size.
    const ULONG bytes = size;
    const DWORD result = call(reinterpret_cast<Table*>(buffer.data()), &size);
    if (result != NO_ERROR) {
        return result;
    }
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    const std::size_t rowsOffset = offsetof(Table, table);
    // Only rows that fit in the buffer after the header are walked, even if dwNumEntries says
    // more. For example, with 100 bytes, a 4-byte header and 24-byte rows, room is 4.
    const std::size_t room =
        bytes >= rowsOffset ? (bytes - rowsOffset) / sizeof table->table[0] : 0;
    const std::size_t rows = std::min<std::size_t>(table->dwNumEntries, room);
    for (std::size_t i = 0; i < rows; ++i) {
        add(table->table[i]);
    }
    return NO_ERROR;
}

// Copies at most N bytes, so a count larger than the destination array is cut to its size.
template <std::size_t N>
void CopyBytes(std::array<std::uint8_t, N>& to, const BYTE* from, std::size_t count) {
    std::memcpy(to.data(), from, std::min(N, count));
}

}  // namespace

std::uint32_t IpHelperNetworkTables::GetIfTable(std::vector<MibIfRow>& table) {
    table.clear();
    const auto result = ReadTable<MIB_IFTABLE>(
        [](MIB_IFTABLE* buffer, ULONG* size) { return ::GetIfTable(buffer, size, TRUE); },
        [this, &table](const MIB_IFROW& row) {
            MibIfRow& copy = table.emplace_back();
            copy.dwIndex = row.dwIndex;
            copy.dwType = row.dwType;
            copy.dwMtu = row.dwMtu;
            copy.dwSpeed = row.dwSpeed;
            // The old table's 32-bit speed stops at 4.29 Gbit/s; the newer entry has it whole.
            copy.linkSpeed = ReadLinkSpeed(ipv6_, row.dwIndex).value_or(row.dwSpeed);
            copy.dwPhysAddrLen = row.dwPhysAddrLen;
            CopyBytes(copy.bPhysAddr, row.bPhysAddr, sizeof row.bPhysAddr);
            copy.dwAdminStatus = row.dwAdminStatus;
            copy.dwOperStatus = row.dwOperStatus;
            copy.dwInOctets = row.dwInOctets;
            copy.dwInUcastPkts = row.dwInUcastPkts;
            copy.dwInNUcastPkts = row.dwInNUcastPkts;
            copy.dwInDiscards = row.dwInDiscards;
            copy.dwInErrors = row.dwInErrors;
            copy.dwInUnknownProtos = row.dwInUnknownProtos;
            copy.dwOutOctets = row.dwOutOctets;
            copy.dwOutUcastPkts = row.dwOutUcastPkts;
            copy.dwOutNUcastPkts = row.dwOutNUcastPkts;
            copy.dwOutDiscards = row.dwOutDiscards;
            copy.dwOutErrors = row.dwOutErrors;
            // The description length is clamped to the source array, so the stored length never
            // exceeds the bytes that were copied.
            copy.dwDescrLen = std::min<DWORD>(row.dwDescrLen, sizeof row.bDescr);
            CopyBytes(copy.bDescr, row.bDescr, copy.dwDescrLen);
        });
    // Rows added before a failure are dropped, so a caller sees all of a table or none of it.
    if (result != NO_ERROR) {
        table.clear();
    }
    return result;
}

std::uint32_t IpHelperNetworkTables::GetIpNetTable(std::vector<MibIpNetRow>& table) {
    table.clear();
    const auto result = ReadTable<MIB_IPNETTABLE>(
        [](MIB_IPNETTABLE* buffer, ULONG* size) { return ::GetIpNetTable(buffer, size, TRUE); },
        [&table](const MIB_IPNETROW& row) {
            MibIpNetRow& copy = table.emplace_back();
            copy.dwIndex = row.dwIndex;
            copy.dwPhysAddrLen = row.dwPhysAddrLen;
            CopyBytes(copy.bPhysAddr, row.bPhysAddr, sizeof row.bPhysAddr);
            copy.dwAddr = row.dwAddr;
            copy.dwType = row.dwType;
        });
    if (result != NO_ERROR) {
        table.clear();
    }
    return result;
}

std::uint32_t IpHelperNetworkTables::GetIpAddrTable(std::vector<MibIpAddrRow>& table) {
    table.clear();
    const auto result = ReadTable<MIB_IPADDRTABLE>(
        [](MIB_IPADDRTABLE* buffer, ULONG* size) { return ::GetIpAddrTable(buffer, size, TRUE); },
        [&table](const MIB_IPADDRROW& row) {
            table.push_back(
                {row.dwAddr, row.dwIndex, row.dwMask, row.dwBCastAddr, row.dwReasmSize});
        });
    if (result != NO_ERROR) {
        table.clear();
    }
    return result;
}

std::uint32_t IpHelperNetworkTables::GetIpForwardTable(std::vector<MibIpForwardRow>& table) {
    table.clear();
    const auto result = ReadTable<MIB_IPFORWARDTABLE>(
        [](MIB_IPFORWARDTABLE* buffer, ULONG* size) {
            return ::GetIpForwardTable(buffer, size, TRUE);
        },
        [&table](const MIB_IPFORWARDROW& row) {
            // The braces fill MibIpForwardRow's fields in their declaration order, so this list
            // must follow that order.
            table.push_back({row.dwForwardDest, row.dwForwardMask, row.dwForwardPolicy,
                             row.dwForwardNextHop, row.dwForwardIfIndex,
                             static_cast<std::uint32_t>(row.dwForwardType),
                             static_cast<std::uint32_t>(row.dwForwardProto), row.dwForwardAge,
                             row.dwForwardNextHopAS, row.dwForwardMetric1});
        });
    if (result != NO_ERROR) {
        table.clear();
    }
    return result;
}

std::uint32_t IpHelperNetworkStatistics::GetIpStatistics(MibIpStats& stats) {
    // The record is zero-filled, and stats is written only when the call succeeds; on failure the
    // caller's record keeps its values.
    MIB_IPSTATS record{};
    const ULONG result = ::GetIpStatistics(&record);
    if (result == NO_ERROR) {
        stats = std::bit_cast<MibIpStats>(record);
    }
    return result;
}

std::uint32_t IpHelperNetworkStatistics::GetIcmpStatistics(MibIcmp& stats) {
    MIB_ICMP record{};
    const ULONG result = ::GetIcmpStatistics(&record);
    if (result == NO_ERROR) {
        stats = std::bit_cast<MibIcmp>(record);
    }
    return result;
}

std::uint32_t IpHelperNetworkStatistics::GetTcpStatistics(MibTcpStats& stats) {
    MIB_TCPSTATS record{};
    const ULONG result = ::GetTcpStatistics(&record);
    if (result == NO_ERROR) {
        stats = std::bit_cast<MibTcpStats>(record);
    }
    return result;
}

std::uint32_t IpHelperNetworkStatistics::GetUdpStatistics(MibUdpStats& stats) {
    MIB_UDPSTATS record{};
    const ULONG result = ::GetUdpStatistics(&record);
    if (result == NO_ERROR) {
        stats = std::bit_cast<MibUdpStats>(record);
    }
    return result;
}

// Only the state and the four endpoint fields are passed on; the system's result code is returned
// unchanged.
std::uint32_t IpHelperConnectionCloser::SetTcpEntry(const MibTcpRow& row) {
    MIB_TCPROW entry{};
    entry.dwState = row.dwState;
    entry.dwLocalAddr = row.dwLocalAddr;
    entry.dwLocalPort = row.dwLocalPort;
    entry.dwRemoteAddr = row.dwRemoteAddr;
    entry.dwRemotePort = row.dwRemotePort;
    return ::SetTcpEntry(&entry);
}

std::uint32_t IpHelperConnectionCloser::SetTcp6Entry(const MibTcp6Row& /*row*/) {
    return ERROR_NOT_SUPPORTED;
}

}  // namespace konnexa
