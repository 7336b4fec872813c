#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/windows/unique_handle.h"

namespace konnexa {

// A function of a library looked up by name and cast to its known signature; null when the
// library or the name is missing.
template <typename Function>
Function BindFunction(HMODULE library, const char* name) {
    // GetProcAddress hands back a generic function pointer, cast to the known signature.
    return library == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The endpoint-table functions of the IP Helper library, looked up by name because a system
// may lack any of them (the extended tables with owner process ids came later than the plain
// ones). Each pointer is null when the function is absent.
struct EndpointTableFunctions {
    using PlainTable = DWORD(WINAPI*)(void* table, ULONG* size, BOOL order);
    using ExtendedTable = DWORD(WINAPI*)(void* table, DWORD* size, BOOL order, ULONG family,
                                         int tableClass, ULONG reserved);

    PlainTable GetTcpTable = nullptr;
    ExtendedTable GetExtendedTcpTable = nullptr;
    PlainTable GetUdpTable = nullptr;
    ExtendedTable GetExtendedUdpTable = nullptr;
    // The plain IPv6 tables, where the extended ones are missing or fail for AF_INET6.
    PlainTable GetTcp6Table = nullptr;
    PlainTable GetUdp6Table = nullptr;
};

// The per-connection statistics of IPv4 TCP connections, where the system keeps them: the
// traffic figures of a connection, once their collection is switched on for it (which takes an
// administrator). Row is a MIB_TCPROW, type a TCP_ESTATS_TYPE. Each pointer is null when the
// function is absent.
struct TcpStatisticsFunctions {
    using GetStatistics = ULONG(WINAPI*)(void* row, int type, UCHAR* rw, ULONG rwVersion,
                                         ULONG rwSize, UCHAR* ros, ULONG rosVersion, ULONG rosSize,
                                         UCHAR* rod, ULONG rodVersion, ULONG rodSize);
    using SetStatistics = ULONG(WINAPI*)(void* row, int type, UCHAR* rw, ULONG rwVersion,
                                         ULONG rwSize, ULONG offset);

    GetStatistics GetPerTcpConnectionEStats = nullptr;
    SetStatistics SetPerTcpConnectionEStats = nullptr;
};

// Loads "iphlpapi.dll" and binds the table and statistics functions by name at construction; frees
// the library when destroyed. A library or name that is not found leaves its functions absent,
// silently.
class IpHelperBinding {
public:
    IpHelperBinding();

    const EndpointTableFunctions& Functions() const { return functions_; }
    const TcpStatisticsFunctions& StatisticsFunctions() const { return statistics_; }

    bool HasGetTcpTable() const { return functions_.GetTcpTable != nullptr; }
    bool HasGetExtendedTcpTable() const { return functions_.GetExtendedTcpTable != nullptr; }
    bool HasGetUdpTable() const { return functions_.GetUdpTable != nullptr; }
    bool HasGetExtendedUdpTable() const { return functions_.GetExtendedUdpTable != nullptr; }
    bool HasGetTcp6Table() const { return functions_.GetTcp6Table != nullptr; }
    bool HasGetUdp6Table() const { return functions_.GetUdp6Table != nullptr; }

private:
    UniqueModule library_;
    EndpointTableFunctions functions_;
    TcpStatisticsFunctions statistics_;
};

}  // namespace konnexa
