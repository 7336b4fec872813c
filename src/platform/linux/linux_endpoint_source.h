#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/endpoint_table_source.h"
#include "platform/linux/inet_socket_dump.h"
#include "platform/linux/kernel_socket.h"
#include "platform/linux/socket_owner_index.h"

namespace konnexa {

struct LinuxEndpointSourceOptions {
    // The file system root under which proc/ is read (tests point it at a prepared tree).
    std::string rootDir = "/";
    // false reads only <rootDir>/proc/net/tcp and udp, as when netlink is unavailable.
    bool useNetlink = true;
    // Threads that walk /proc for owners; 0 picks a number for the machine.
    unsigned ownerScanThreads = 0;
};

// The machine's IPv4 and IPv6 endpoints from the kernel's socket-diagnostics dump, or from
// /proc/net/tcp, udp, tcp6 and udp6 when netlink is unavailable, with the owning process of
// every socket. Rows come sorted by local address, local port, remote address, remote port.
// The dump of the IPv6 family that the IPv4 read needs anyway (for the IPv4 side of IPv6
// sockets) also holds the IPv6 endpoints: the IPv6 read right after an IPv4 read of the same
// protocol takes them from there, so both tables show one moment at the cost of one dump.
class LinuxEndpointSource : public EndpointTableSource {
public:
    explicit LinuxEndpointSource(LinuxEndpointSourceOptions options = {});

    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override;
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override;
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() override;
    std::optional<Udp6EndpointSnapshot> ReadUdp6Endpoints() override;
    // The interface's name, else its number.
    std::string ZoneName(std::uint32_t scopeId) override;
    // TCP rows carry their traffic from the tcp_info of the same netlink dump; the /proc
    // fallback has no figures.
    void SetTrafficWanted(bool wanted) override { trafficWanted_ = wanted; }
    // Any user may read the figures of the kernel's dump.
    TrafficAvailability Traffic() const override { return TrafficAvailability::Available; }

    // How many times the owner walk of /proc has run (figures for benchmarks).
    std::uint64_t OwnerScanCount() const { return owners_.ScanCount(); }

private:
    std::optional<std::vector<KernelSocket>> ReadSockets(InetProtocol protocol);
    std::optional<std::vector<Inet6Socket>> ReadSockets6(InetProtocol protocol);
    // The rows of the sockets with their owners, in the order of before; toRow gives nothing
    // for a socket that is no row of the table.
    template <typename Row, typename Socket, typename ToRow, typename Before>
    EndpointSnapshot<Row> MakeSnapshot(const std::vector<Socket>& sockets, ToRow toRow,
                                       Before before);
    // The owning pid of each socket, in the same order.
    template <typename Socket>
    const std::vector<std::uint32_t>& FindOwners(const std::vector<Socket>& sockets);

    LinuxEndpointSourceOptions options_;
    SocketOwnerIndex owners_;
    std::vector<std::uint64_t> inodes_;
    std::vector<std::uint32_t> pids_;
    bool trafficWanted_ = false;
    // The IPv6 endpoints of the last IPv4 read's dump, per protocol, until the IPv6 read
    // takes them.
    std::optional<std::vector<Inet6Socket>> pending6_[2];
};

}  // namespace konnexa
