/*
 * Assembles the Linux Platform: one new object per role, each owned through a unique_ptr and
 * handed to the caller inside the returned Platform.
 */
#include <memory>

#include "platform/linux/getnameinfo_resolver.h"
#include "platform/linux/linux_endpoint_source.h"
#include "platform/linux/linux_host_system.h"
#include "platform/linux/linux_network_tables.h"
#include "platform/linux/netlink_connection_closer.h"
#include "platform/linux/proc_net_snmp.h"
#include "platform/linux/procfs_process_source.h"
#include "platform/linux/services_database.h"
#include "platform/linux/tcp_destroy_listener.h"
#include "platform/platform.h"

namespace konnexa {

Platform MakeSystemPlatform() {
    Platform platform;
    platform.endpoints = std::make_unique<LinuxEndpointSource>();
    platform.closer = std::make_unique<NetlinkConnectionCloser>();
    // The resolver runs SystemReverseLookup with its default thread count and queue limit, and the
    // AbandonLookups shutdown policy is chosen.
    auto resolver = std::make_unique<GetnameinfoResolver>(
        SystemReverseLookup, GetnameinfoResolver::kDefaultThreadCount,
        GetnameinfoResolver::kDefaultMaxQueued, GetnameinfoResolver::OnShutdown::AbandonLookups);
    // IPv6 reverse lookups take their own function, which must be set while the resolver is still
    // reachable here, before it is moved into the platform.
    resolver->SetIpv6Lookup(SystemReverseLookup6);
    platform.resolver = std::move(resolver);
    platform.services = std::make_unique<ServicesDatabase>();
    platform.processes = std::make_unique<ProcfsProcessSource>();
    platform.host = std::make_unique<LinuxHostSystem>();
    platform.tables = std::make_unique<LinuxNetworkTables>();
    platform.statistics = std::make_unique<LinuxNetworkStatistics>();
    platform.connectionEnds = std::make_unique<TcpDestroyListener>();
    return platform;
}

}  // namespace konnexa
