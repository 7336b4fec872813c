/*
 * Builds the Windows Platform by making one object for each service: endpoints and closing
 * connections through IP Helper, reverse name lookups, service names and the host through Windows
 * Sockets, and process names through ToolHelp. Each one is new, and the caller owns them all
 * through the returned Platform.
 */
#include <memory>

#include "platform/platform.h"
#include "platform/windows/get_name_info_resolver.h"
#include "platform/windows/ip_helper_endpoint_source.h"
#include "platform/windows/ip_helper_network_tables.h"
#include "platform/windows/toolhelp_process_source.h"
#include "platform/windows/winsock_host_system.h"
#include "platform/windows/winsock_services.h"

namespace konnexa {

Platform MakeSystemPlatform() {
    Platform platform;
    platform.endpoints = std::make_unique<IpHelperEndpointSource>();
    platform.closer = std::make_unique<IpHelperConnectionCloser>();
    // Lookups run on a worker pool with the default thread count; at shutdown, lookups still
    // pending are abandoned rather than awaited. IPv4 lookups are given here and IPv6 lookups are
    // set just after.
    auto resolver =
        MakeGetNameInfoResolver(SystemReverseLookup, LookupWorkerPool::kDefaultThreadCount,
                                LookupWorkerPool::OnShutdown::AbandonLookups);
    resolver->SetIpv6Lookup(SystemReverseLookup6);
    platform.resolver = std::move(resolver);
    platform.services = std::make_unique<WinsockServices>();
    platform.processes = std::make_unique<ToolhelpProcessSource>();
    platform.host = std::make_unique<WinsockHostSystem>();
    platform.tables = std::make_unique<IpHelperNetworkTables>();
    platform.statistics = std::make_unique<IpHelperNetworkStatistics>();
    // Windows tells nothing of a connection's end: its last read figures stand.
    platform.connectionEnds = std::make_unique<ConnectionEndSource>();
    return platform;
}

}  // namespace konnexa
