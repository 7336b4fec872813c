/*
 * Loads the IP Helper library and binds its endpoint-table and TCP per-connection statistics
 * functions by name into the two function tables.
 */
#include "platform/windows/ip_helper_binding.h"

namespace konnexa {
IpHelperBinding::IpHelperBinding() : library_(LoadLibraryA("iphlpapi.dll")) {
    // Without the library every pointer keeps its null default, so each Has check reports false.
    if (!library_) {
        return;
    }
    // The module stays owned by library_, so the bound pointers remain valid while this object
    // lives.
    const HMODULE library = library_.Get();
    functions_.GetTcpTable =
        BindFunction<EndpointTableFunctions::PlainTable>(library, "GetTcpTable");
    functions_.GetExtendedTcpTable =
        BindFunction<EndpointTableFunctions::ExtendedTable>(library, "GetExtendedTcpTable");
    functions_.GetUdpTable =
        BindFunction<EndpointTableFunctions::PlainTable>(library, "GetUdpTable");
    functions_.GetExtendedUdpTable =
        BindFunction<EndpointTableFunctions::ExtendedTable>(library, "GetExtendedUdpTable");
    functions_.GetTcp6Table =
        BindFunction<EndpointTableFunctions::PlainTable>(library, "GetTcp6Table");
    functions_.GetUdp6Table =
        BindFunction<EndpointTableFunctions::PlainTable>(library, "GetUdp6Table");
    statistics_.GetPerTcpConnectionEStats =
        BindFunction<TcpStatisticsFunctions::GetStatistics>(library, "GetPerTcpConnectionEStats");
    statistics_.SetPerTcpConnectionEStats =
        BindFunction<TcpStatisticsFunctions::SetStatistics>(library, "SetPerTcpConnectionEStats");
}

}  // namespace konnexa
