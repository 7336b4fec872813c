#include "platform/linux/linux_endpoint_source.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/linux/proc_net_sockets.h"

namespace konnexa {

namespace {

// Address and port as one number that orders like the pair in host byte order.
std::uint64_t EndpointOrderKey(std::uint32_t address, std::uint32_t port) {
    return (std::uint64_t{AddressOrderValue(address)} << 16) | PortNumber(port);
}

bool TcpRowBefore(const TcpEndpointRow& a, const TcpEndpointRow& b) {
    return std::tuple(EndpointOrderKey(a.dwLocalAddr, a.dwLocalPort),
                      EndpointOrderKey(a.dwRemoteAddr, a.dwRemotePort), a.dwState, a.dwOwningPid) <
           std::tuple(EndpointOrderKey(b.dwLocalAddr, b.dwLocalPort),
                      EndpointOrderKey(b.dwRemoteAddr, b.dwRemotePort), b.dwState, b.dwOwningPid);
}

bool UdpRowBefore(const UdpEndpointRow& a, const UdpEndpointRow& b) {
    return std::pair(EndpointOrderKey(a.dwLocalAddr, a.dwLocalPort), a.dwOwningPid) <
           std::pair(EndpointOrderKey(b.dwLocalAddr, b.dwLocalPort), b.dwOwningPid);
}

}  // namespace

LinuxEndpointSource::LinuxEndpointSource(LinuxEndpointSourceOptions options)
    : options_(std::move(options)),
      owners_(PathUnderRoot(options_.rootDir, "proc"), options_.ownerScanThreads) {}

std::optional<std::vector<KernelSocket>> LinuxEndpointSource::ReadSockets(
    InetProtocol protocol) const {
    if (options_.useNetlink) {
        if (auto sockets = DumpInetSockets(protocol, trafficWanted_)) {
            return sockets;
        }
    }
    return ReadProcNetSockets(options_.rootDir, protocol);
}

const std::vector<std::uint32_t>& LinuxEndpointSource::FindOwners(
    const std::vector<KernelSocket>& sockets) {
    inodes_.resize(sockets.size());
    std::transform(sockets.begin(), sockets.end(), inodes_.begin(),
                   [](const KernelSocket& socket) { return socket.inode; });
    pids_.resize(sockets.size());
    owners_.FindOwners(inodes_, pids_);
    return pids_;
}

template <typename Row, typename ToRow, typename Before>
std::optional<EndpointSnapshot<Row>> LinuxEndpointSource::ReadSnapshot(InetProtocol protocol,
                                                                       ToRow toRow, Before before) {
    const auto sockets = ReadSockets(protocol);
    if (!sockets) {
        return std::nullopt;
    }
    const std::vector<std::uint32_t>& pids = FindOwners(*sockets);
    EndpointSnapshot<Row> snapshot;
    snapshot.OwnerPidsKnown = true;
    snapshot.rows.reserve(sockets->size());
    for (std::size_t i = 0; i < sockets->size(); ++i) {
        if (const std::optional<Row> row = toRow((*sockets)[i], pids[i])) {
            snapshot.rows.push_back(*row);
        }
    }
    std::sort(snapshot.rows.begin(), snapshot.rows.end(), before);
    return snapshot;
}

std::optional<TcpEndpointSnapshot> LinuxEndpointSource::ReadTcpEndpoints() {
    return ReadSnapshot<TcpEndpointRow>(
        InetProtocol::Tcp,
        [](const KernelSocket& socket, std::uint32_t pid) -> std::optional<TcpEndpointRow> {
            const std::uint32_t state = MibTcpState(socket.linuxState);
            if (state == 0) {
                return std::nullopt;  // a state without a MIB number is no endpoint of the table
            }
            return TcpEndpointRow{state,
                                  socket.localAddr,
                                  socket.localPort,
                                  socket.remoteAddr,
                                  socket.remotePort,
                                  pid,
                                  socket.bytesSent,
                                  socket.bytesReceived,
                                  socket.trafficKnown};
        },
        TcpRowBefore);
}

std::optional<UdpEndpointSnapshot> LinuxEndpointSource::ReadUdpEndpoints() {
    return ReadSnapshot<UdpEndpointRow>(
        InetProtocol::Udp,
        [](const KernelSocket& socket, std::uint32_t pid) -> std::optional<UdpEndpointRow> {
            return UdpEndpointRow{socket.localAddr, socket.localPort, pid};
        },
        UdpRowBefore);
}

}  // namespace konnexa
