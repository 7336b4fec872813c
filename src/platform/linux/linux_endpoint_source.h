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

// The machine's IPv4 endpoints from the kernel's socket-diagnostics dump, or from
// /proc/net/tcp and /proc/net/udp when netlink is unavailable, with the owning process of
// every socket. Rows come sorted by local address, local port, remote address, remote port.
class LinuxEndpointSource : public EndpointTableSource {
public:
    explicit LinuxEndpointSource(LinuxEndpointSourceOptions options = {});

    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override;
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override;
    // TCP rows carry their traffic from the tcp_info of the same netlink dump; the /proc
    // fallback has no figures.
    void SetTrafficWanted(bool wanted) override { trafficWanted_ = wanted; }

    // How many times the owner walk of /proc has run (figures for benchmarks).
    std::uint64_t OwnerScanCount() const { return owners_.ScanCount(); }

private:
    std::optional<std::vector<KernelSocket>> ReadSockets(InetProtocol protocol) const;
    // The rows of one protocol's sockets with their owners, in the order of before; toRow
    // gives nothing for a socket that is no row of the table.
    template <typename Row, typename ToRow, typename Before>
    std::optional<EndpointSnapshot<Row>> ReadSnapshot(InetProtocol protocol, ToRow toRow,
                                                      Before before);
    // The owning pid of each socket, in the same order.
    const std::vector<std::uint32_t>& FindOwners(const std::vector<KernelSocket>& sockets);

    LinuxEndpointSourceOptions options_;
    SocketOwnerIndex owners_;
    std::vector<std::uint64_t> inodes_;
    std::vector<std::uint32_t> pids_;
    bool trafficWanted_ = false;
};

}  // namespace konnexa
