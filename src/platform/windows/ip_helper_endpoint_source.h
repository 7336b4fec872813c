#pragma once

#include <optional>

#include "platform/endpoint_table_source.h"
#include "platform/windows/ip_helper_binding.h"
#include "platform/windows/tcp_connection_traffic.h"

namespace konnexa {

// The endpoint tables of the IP Helper library, of both address families: the extended tables
// with owner process ids where the system has them, else the plain tables without; a system
// with neither IPv6 table lists no IPv6 endpoints. Each read sizes its buffer by the
// system's answer and allocates it once more; a table that grew in between makes the extended
// read fall back to the plain one, and the plain one fail. Rows come in the system's order.
// While traffic is wanted, the IPv4 TCP rows carry the figures of the system's per-connection
// statistics where it keeps them (see TcpConnectionTraffic).
// A socket of the IPv6 family that talks IPv4 (an IPv4 client of a dual-stack listener) is
// listed by the system in its IPv6 table with addresses of the mapped form ::ffff:a.b.c.d; it is
// read as the IPv4 endpoint it stands for. The tables do not tell whether a socket on :: is
// IPv6-only, which is the system's default, so such a socket is listed on :: alone.
class IpHelperEndpointSource : public EndpointTableSource {
public:
    // Binds the system's library.
    IpHelperEndpointSource();
    // Reads through the given functions (absent ones are skipped).
    explicit IpHelperEndpointSource(const EndpointTableFunctions& functions,
                                    const TcpStatisticsFunctions& statistics = {});

    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override;
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override;
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() override;
    std::optional<Udp6EndpointSnapshot> ReadUdp6Endpoints() override;

    void SetTrafficWanted(bool wanted) override;
    TrafficAvailability Traffic() const override { return traffic_.Availability(); }

private:
    // The tables as the system lists them.
    std::optional<TcpEndpointSnapshot> ReadTcpTable();
    std::optional<UdpEndpointSnapshot> ReadUdpTable();
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Table();
    std::optional<Udp6EndpointSnapshot> ReadUdp6Table();

    std::optional<IpHelperBinding> binding_;
    EndpointTableFunctions functions_;
    TcpConnectionTraffic traffic_;
    bool trafficWanted_ = false;
    // The IPv6 rows read together with the IPv4 ones, less those moved there, until the IPv6
    // read that follows takes them.
    std::optional<Tcp6EndpointSnapshot> pendingTcp6_;
    std::optional<Udp6EndpointSnapshot> pendingUdp6_;
};

}  // namespace konnexa
