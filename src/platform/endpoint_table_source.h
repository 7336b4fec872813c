#pragma once

#include <optional>

#include "platform/endpoint_rows.h"

namespace konnexa {

// The monitor's only source of endpoint data: one snapshot of the machine's IPv4 TCP or UDP
// endpoints per call, or nothing when the table cannot be read.
class EndpointTableSource {
public:
    virtual ~EndpointTableSource() = default;

    virtual std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() = 0;
    virtual std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() = 0;
};

}  // namespace konnexa
