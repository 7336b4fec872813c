/*
 * Reads the IPv6 neighbour, unicast address and route tables, and an adapter's link speed, through
 * the function pointers that Ipv6TableBinding binds from iphlpapi.dll. Each reader clears its
 * vector and lets ReadTable fetch the AF_INET6 table, free it, and pass each row to a lambda. The
 * lambda copies rows of family AF_INET6 into the program's own row type. Finish then empties the
 * vector on error or sorts it on success. A pointer left null makes its reader return 0 with no
 * rows.
 */
#include "platform/windows/ip_helper_ipv6_tables.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/windows/ip_helper_binding.h"
#include "platform/windows/ipv6_bytes.h"

namespace konnexa {
namespace {

// Asks get for the AF_INET6 table, hands each of its rows to add and frees the table on every
// path.
template <typename Table, typename Add>
std::uint32_t ReadTable(Ipv6TableFunctions::GetTable get, Ipv6TableFunctions::FreeTable freeTable,
                        Add add) {
    // Without both the getter and the freer there is nothing to read; 0 lets the caller treat it
    // as an empty table, not an error.
    if (get == nullptr || freeTable == nullptr) {
        return NO_ERROR;
    }
    // The system allocates the table itself and writes its address here.
    void* memory = nullptr;
    const DWORD result = get(AF_INET6, &memory);
    // Built after get so that it holds the address get wrote; its destructor frees that table on
    // each return below, error returns included.
    struct Release {
        Ipv6TableFunctions::FreeTable freeTable;
        void* memory;
        ~Release() {
            if (memory != nullptr) {
                freeTable(memory);
            }
        }
    } release{freeTable, memory};
    // Answers of a system that has the function but no such table: nothing found, no IPv6
    // stack, or a table it does not implement (Wine's neighbours).
    if (result == ERROR_NOT_FOUND || result == ERROR_NOT_SUPPORTED ||
        result == ERROR_INVALID_FUNCTION) {
        return NO_ERROR;
    }
    // Any other failure goes up to the caller, and Finish then discards whatever rows were added.
    if (result != NO_ERROR) {
        return result;
    }
    if (memory == nullptr) {
        return NO_ERROR;
    }
    const auto* table = static_cast<const Table*>(memory);
    // NumEntries comes from the system's table and bounds the walk over its row array.
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        add(table->Table[i]);
    }
    return NO_ERROR;
}

// On error the vector is emptied, so a caller never sees part of a table. On success the stable
// sort keeps the system's order among rows that compare equal under less.
template <typename Row, typename Less>
std::uint32_t Finish(std::uint32_t result, std::vector<Row>& table, Less less) {
    if (result != NO_ERROR) {
        table.clear();
    } else {
        std::stable_sort(table.begin(), table.end(), less);
    }
    return result;
}

}  // namespace

// If the library does not load, every pointer in functions_ stays null and each reader returns 0
// with no rows.
Ipv6TableBinding::Ipv6TableBinding() : library_(LoadLibraryA("iphlpapi.dll")) {
    if (!library_) {
        return;
    }
    const HMODULE library = library_.Get();
    using Get = Ipv6TableFunctions::GetTable;
    functions_.GetIpNetTable2 = BindFunction<Get>(library, "GetIpNetTable2");
    functions_.GetUnicastIpAddressTable = BindFunction<Get>(library, "GetUnicastIpAddressTable");
    functions_.GetIpForwardTable2 = BindFunction<Get>(library, "GetIpForwardTable2");
    functions_.FreeMibTable = BindFunction<Ipv6TableFunctions::FreeTable>(library, "FreeMibTable");
    functions_.GetIfEntry2 = BindFunction<Ipv6TableFunctions::GetEntry>(library, "GetIfEntry2");
}

std::uint32_t ReadIpv6NetTable(const Ipv6TableFunctions& functions,
                               std::vector<MibIpNetRow2>& table) {
    // Cleared first so that an early return from ReadTable leaves no rows from an earlier call.
    table.clear();
    const std::uint32_t result = ReadTable<MIB_IPNET_TABLE2>(
        functions.GetIpNetTable2, functions.FreeMibTable, [&table](const MIB_IPNET_ROW2& row) {
            // Guards against rows of another family, even though the table was asked for AF_INET6
            // only.
            if (row.Address.si_family != AF_INET6) {
                return;
            }
            MibIpNetRow2& copy = table.emplace_back();
            copy.Address = BytesOf(row.Address.Ipv6.sin6_addr);
            copy.InterfaceIndex = row.InterfaceIndex;
            // The reported length is clamped to the row's byte array, and the copy is clamped
            // again to the destination's array, so neither array is read or written past its end.
            copy.PhysicalAddressLength =
                std::min<ULONG>(row.PhysicalAddressLength, sizeof row.PhysicalAddress);
            std::memcpy(
                copy.PhysicalAddress.data(), row.PhysicalAddress,
                std::min<std::size_t>(copy.PhysicalAddressLength, copy.PhysicalAddress.size()));
            copy.State = static_cast<std::uint32_t>(row.State);
        });
    // std::tie compares lexicographically: first by interface index, then by address within one
    // interface.
    return Finish(result, table, [](const MibIpNetRow2& a, const MibIpNetRow2& b) {
        return std::tie(a.InterfaceIndex, a.Address) < std::tie(b.InterfaceIndex, b.Address);
    });
}

std::uint32_t ReadIpv6AddrTable(const Ipv6TableFunctions& functions,
                                std::vector<MibUnicastIpAddressRow>& table) {
    table.clear();
    const std::uint32_t result = ReadTable<MIB_UNICASTIPADDRESS_TABLE>(
        functions.GetUnicastIpAddressTable, functions.FreeMibTable,
        [&table](const MIB_UNICASTIPADDRESS_ROW& row) {
            if (row.Address.si_family != AF_INET6) {
                return;
            }
            // The prefix length is clamped to 128, the most bits an IPv6 address has; a reported
            // 200 is stored as 128.
            table.push_back({BytesOf(row.Address.Ipv6.sin6_addr), row.InterfaceIndex,
                             std::min<std::uint32_t>(row.OnLinkPrefixLength, 128)});
        });
    return Finish(
        result, table, [](const MibUnicastIpAddressRow& a, const MibUnicastIpAddressRow& b) {
            return std::tie(a.Address, a.InterfaceIndex) < std::tie(b.Address, b.InterfaceIndex);
        });
}

std::uint32_t ReadIpv6ForwardTable(const Ipv6TableFunctions& functions,
                                   std::vector<MibIpForwardRow2>& table) {
    table.clear();
    const std::uint32_t result = ReadTable<MIB_IPFORWARD_TABLE2>(
        functions.GetIpForwardTable2, functions.FreeMibTable,
        [&table](const MIB_IPFORWARD_ROW2& row) {
            if (row.DestinationPrefix.Prefix.si_family != AF_INET6) {
                return;
            }
            MibIpForwardRow2& copy = table.emplace_back();
            copy.InterfaceIndex = row.InterfaceIndex;
            copy.DestinationPrefix = BytesOf(row.DestinationPrefix.Prefix.Ipv6.sin6_addr);
            // Clamped to 128 as for addresses.
            copy.PrefixLength = std::min<std::uint32_t>(row.DestinationPrefix.PrefixLength, 128);
            // A route on the link has no next hop, or one of another family: "::".
            if (row.NextHop.si_family == AF_INET6) {
                copy.NextHop = BytesOf(row.NextHop.Ipv6.sin6_addr);
            }
            copy.Metric = row.Metric;
        });
    // Routes are ordered by prefix, then by prefix length, then by metric. For example, ::/0 with
    // metric 10 comes before ::/0 with metric 20.
    return Finish(result, table, [](const MibIpForwardRow2& a, const MibIpForwardRow2& b) {
        return std::tie(a.DestinationPrefix, a.PrefixLength, a.Metric) <
               std::tie(b.DestinationPrefix, b.PrefixLength, b.Metric);
    });
}

std::optional<std::uint64_t> ReadLinkSpeed(const Ipv6TableFunctions& functions,
                                           std::uint32_t interfaceIndex) {
    if (functions.GetIfEntry2 == nullptr) {
        return std::nullopt;
    }
    // The row is zero-filled with only the index set, so the index alone tells GetIfEntry2 which
    // adapter is meant.
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = interfaceIndex;
    if (functions.GetIfEntry2(&row) != NO_ERROR) {
        return std::nullopt;
    }
    // All bits set stands for a speed the adapter does not know.
    constexpr ULONG64 kUnknown = ~ULONG64{0};
    // An unknown speed counts as 0, so max picks the known one. If receive is unknown and transmit
    // is 1000000000, the result is 1000000000. If both are unknown, the result is 0 and nothing is
    // returned.
    const ULONG64 receive = row.ReceiveLinkSpeed == kUnknown ? 0 : row.ReceiveLinkSpeed;
    const ULONG64 transmit = row.TransmitLinkSpeed == kUnknown ? 0 : row.TransmitLinkSpeed;
    const ULONG64 speed = std::max(receive, transmit);
    if (speed == 0) {
        return std::nullopt;
    }
    return speed;
}

}  // namespace konnexa
