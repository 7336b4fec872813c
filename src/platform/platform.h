#pragma once

#include <memory>

#include "platform/connection_closer.h"
#include "platform/connection_end_source.h"
#include "platform/endpoint_table_source.h"
#include "platform/host_system.h"
#include "platform/network_tables.h"
#include "platform/process_source.h"
#include "platform/reverse_resolver.h"
#include "platform/service_names.h"

namespace konnexa {

// Every seam to the operating system, handed to the parts of the program that need them.
struct Platform {
    std::unique_ptr<EndpointTableSource> endpoints;
    std::unique_ptr<ConnectionCloser> closer;
    std::unique_ptr<ReverseResolver> resolver;
    std::unique_ptr<ServiceNameSource> services;
    std::unique_ptr<ProcessSource> processes;
    std::unique_ptr<HostSystem> host;
    std::unique_ptr<NetworkTableSource> tables;
    std::unique_ptr<NetworkStatisticsSource> statistics;
    // Listens only once started: only the usage counting needs it.
    std::unique_ptr<ConnectionEndSource> connectionEnds;
};

// The seams of the system the program was built for.
Platform MakeSystemPlatform();

}  // namespace konnexa
