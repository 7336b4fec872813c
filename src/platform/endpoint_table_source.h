#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/endpoint_rows.h"

namespace konnexa {

// Whether a source can give TCP rows their traffic figures, and if not, why.
enum class TrafficAvailability {
    Available,           // the rows carry them while they are wanted
    NotSupported,        // the system keeps no figures per connection
    NeedsAdministrator,  // the system keeps them, but only an administrator may switch them on
};

// The monitor's only source of endpoint data: one snapshot of the machine's IPv4 or IPv6 TCP or
// UDP endpoints per call, or nothing when the table cannot be read.
class EndpointTableSource {
public:
    virtual ~EndpointTableSource() = default;

    virtual std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() = 0;
    virtual std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() = 0;

    // The endpoints of the IPv6 family that are no IPv4 endpoint (mapped addresses stay IPv4
    // rows). A source without an IPv6 table lists none.
    virtual std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() {
        return Tcp6EndpointSnapshot{};
    }
    virtual std::optional<Udp6EndpointSnapshot> ReadUdp6Endpoints() {
        return Udp6EndpointSnapshot{};
    }

    // The name of the zone (interface) of a scope id, as an address text shows it after "%";
    // the number itself where the source knows no name.
    virtual std::string ZoneName(std::uint32_t scopeId) { return std::to_string(scopeId); }

    // Whether TCP rows should carry their traffic figures. Asking for them may make a read
    // dearer, so it is done only while someone shows them; a source without figures ignores it.
    virtual void SetTrafficWanted(bool /*wanted*/) {}
    // Whether the rows can carry their figures, as far as the source knows by its last read.
    virtual TrafficAvailability Traffic() const { return TrafficAvailability::NotSupported; }
};

}  // namespace konnexa
