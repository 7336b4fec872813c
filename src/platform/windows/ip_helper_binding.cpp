#include "platform/windows/ip_helper_binding.h"

namespace konnexa {
namespace {

template <typename Function>
Function Bind(HMODULE library, const char* name) {
    // GetProcAddress hands back a generic function pointer, cast to the known signature.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

IpHelperBinding::IpHelperBinding() : library_(LoadLibraryA("iphlpapi.dll")) {
    if (!library_) {
        return;
    }
    const HMODULE library = library_.Get();
    functions_.GetTcpTable = Bind<EndpointTableFunctions::PlainTable>(library, "GetTcpTable");
    functions_.GetExtendedTcpTable =
        Bind<EndpointTableFunctions::ExtendedTable>(library, "GetExtendedTcpTable");
    functions_.GetUdpTable = Bind<EndpointTableFunctions::PlainTable>(library, "GetUdpTable");
    functions_.GetExtendedUdpTable =
        Bind<EndpointTableFunctions::ExtendedTable>(library, "GetExtendedUdpTable");
    functions_.GetTcp6Table = Bind<EndpointTableFunctions::PlainTable>(library, "GetTcp6Table");
    functions_.GetUdp6Table = Bind<EndpointTableFunctions::PlainTable>(library, "GetUdp6Table");
    statistics_.GetPerTcpConnectionEStats =
        Bind<TcpStatisticsFunctions::GetStatistics>(library, "GetPerTcpConnectionEStats");
    statistics_.SetPerTcpConnectionEStats =
        Bind<TcpStatisticsFunctions::SetStatistics>(library, "SetPerTcpConnectionEStats");
}

}  // namespace konnexa
