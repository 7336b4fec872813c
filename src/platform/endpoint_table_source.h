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

    // Whether TCP rows should carry their traffic figures. Asking for them may make a read
    // dearer, so it is done only while someone shows them; a source without figures ignores it.
    virtual void SetTrafficWanted(bool /*wanted*/) {}
};

}  // namespace konnexa
