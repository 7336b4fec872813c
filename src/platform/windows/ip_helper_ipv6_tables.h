#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/network_table_rows.h"
#include "platform/windows/unique_handle.h"

namespace konnexa {

// The IPv6 table functions of the IP Helper library, looked up by name because older systems
// lack them. Each pointer is null when the function is absent; the tables need FreeMibTable
// too. GetIfEntry2, of the same generation, gives an adapter's speeds in 64 bits.
struct Ipv6TableFunctions {
    using GetTable = DWORD(WINAPI*)(USHORT family, void** table);
    using FreeTable = void(WINAPI*)(void* memory);
    using GetEntry = DWORD(WINAPI*)(void* row);  // row: a MIB_IF_ROW2

    GetTable GetIpNetTable2 = nullptr;
    GetTable GetUnicastIpAddressTable = nullptr;
    GetTable GetIpForwardTable2 = nullptr;
    FreeTable FreeMibTable = nullptr;
    GetEntry GetIfEntry2 = nullptr;
};

// Loads "iphlpapi.dll" and binds the five functions by name at construction; frees the library
// when destroyed. What is not found stays absent, silently.
class Ipv6TableBinding {
public:
    Ipv6TableBinding();

    const Ipv6TableFunctions& Functions() const { return functions_; }

private:
    UniqueModule library_;
    Ipv6TableFunctions functions_;
};

// The IPv6 rows of the tables, sorted as the Linux tables are (neighbours by interface and
// address, addresses by address, routes by prefix, prefix length and metric): 0 or the
// system's code. A missing function, and a system that has no such table ("not found", "not
// supported", "invalid function"), give no rows and 0; rows of another family are skipped.
std::uint32_t ReadIpv6NetTable(const Ipv6TableFunctions& functions,
                               std::vector<MibIpNetRow2>& table);
std::uint32_t ReadIpv6AddrTable(const Ipv6TableFunctions& functions,
                                std::vector<MibUnicastIpAddressRow>& table);
std::uint32_t ReadIpv6ForwardTable(const Ipv6TableFunctions& functions,
                                   std::vector<MibIpForwardRow2>& table);

// The full link speed of the adapter with the index, in bits per second: the larger of its
// receive and transmit speeds as GetIfEntry2 gives them. Nothing when the function is absent
// or fails, or the speed is unknown.
std::optional<std::uint64_t> ReadLinkSpeed(const Ipv6TableFunctions& functions,
                                           std::uint32_t interfaceIndex);

}  // namespace konnexa
