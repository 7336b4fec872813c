#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "platform/endpoint_rows.h"
#include "platform/endpoint_table_source.h"
#include "platform/windows/ip_helper_binding.h"

namespace konnexa {

// The traffic figures of IPv4 TCP connections from the system's per-connection statistics.
// The system collects them only for connections it was told to, and only an administrator may
// tell it; the figures count from that moment on. Each connection is switched on once, when
// a read first sees it connected, and is remembered by its four key fields until a read no
// longer lists it, so a read costs one call per connection, and one more per new one.
// When switching on is refused (no administrator) or the functions are missing, no row gets
// figures and Availability says why; nothing is tried again.
class TcpConnectionTraffic {
public:
    explicit TcpConnectionTraffic(const TcpStatisticsFunctions& functions);

    TrafficAvailability Availability() const { return availability_; }

    // Gives the rows their figures where the system has them; the other rows stay without.
    // Connections the rows do not list are forgotten.
    void Fill(std::span<TcpEndpointRow> rows);
    // Forgets every connection: the next Fill switches them on again.
    void Forget() { known_.clear(); }

private:
    enum class Collection { On, Refused };

    struct Key {
        std::uint32_t localAddr;
        std::uint32_t localPort;
        std::uint32_t remoteAddr;
        std::uint32_t remotePort;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    // Switches collection on for the row's connection; nothing when the connection has gone
    // or the system refused every connection (then availability_ says why).
    std::optional<Collection> SwitchOn(const TcpEndpointRow& row);
    enum class Reading { Figures, CollectionOff, Failed };
    // Reads the figures into the row. CollectionOff where the system collects none for the
    // connection (another program switched it off, or a new connection has the old one's key).
    Reading ReadFigures(TcpEndpointRow& row) const;

    TcpStatisticsFunctions functions_;
    TrafficAvailability availability_ = TrafficAvailability::Available;
    std::unordered_map<Key, Collection, KeyHash> known_;
};

}  // namespace konnexa
