/*
 * Builds the four endpoint tables for Linux from kernel socket lists. ReadSockets and ReadSockets6
 * fetch a protocol's sockets from the netlink dump, falling back to the /proc files when netlink
 * is off or its dump yields nothing; an IPv4 read parks the same dump's IPv6 sockets in pending6_
 * for the next IPv6 read of that protocol. MakeSnapshot then asks owners_ for each socket's owning
 * pid through FindOwners, turns sockets into rows with a per-table lambda that can drop a socket,
 * and sorts the rows. inodes_ and pids_ are scratch buffers kept between reads.
 */
#include "platform/linux/linux_endpoint_source.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/linux/interface_names.h"
#include "platform/linux/proc_net_sockets.h"
#include "platform/mapped_ipv4_rows.h"

namespace konnexa {

namespace {

// An IPv6 address and port as one sortable value: the bytes, then the zone, then the port.
std::tuple<const Ipv6Bytes&, std::uint32_t, std::uint16_t> Endpoint6OrderKey(
    const Ipv6Bytes& address, std::uint32_t scopeId, std::uint32_t port) {
    // The key holds a reference to the address, so it lives only within one comparison.
    return {address, scopeId, PortNumber(port)};
}

bool Tcp6RowBefore(const Tcp6EndpointRow& a, const Tcp6EndpointRow& b) {
    const auto key = [](const Tcp6EndpointRow& row) {
        // Ties on both endpoints are broken by state, then by owning pid.
        return std::tuple_cat(
            Endpoint6OrderKey(row.ucLocalAddr, row.dwLocalScopeId, row.dwLocalPort),
            Endpoint6OrderKey(row.ucRemoteAddr, row.dwRemoteScopeId, row.dwRemotePort),
            std::tuple(row.dwState, row.dwOwningPid));
    };
    return key(a) < key(b);
}

bool Udp6RowBefore(const Udp6EndpointRow& a, const Udp6EndpointRow& b) {
    // UDP rows have no remote side or state: local endpoint, then pid.
    return std::tuple_cat(Endpoint6OrderKey(a.ucLocalAddr, a.dwLocalScopeId, a.dwLocalPort),
                          std::tuple(a.dwOwningPid)) <
           std::tuple_cat(Endpoint6OrderKey(b.ucLocalAddr, b.dwLocalScopeId, b.dwLocalPort),
                          std::tuple(b.dwOwningPid));
}

// The zone of an address that needs one; the kernel gives the socket's bound interface, which
// is the zone of its link-local addresses.
std::uint32_t ScopeOf(const Ipv6Bytes& address, std::uint32_t interfaceIndex) {
    // Addresses needing no zone get 0, so two rows for the same global address compare equal
    // whatever interface the socket is bound to.
    return NeedsZone(address) ? interfaceIndex : 0;
}

std::size_t Slot(InetProtocol protocol) {
    // Every protocol other than TCP shares slot 1.
    return protocol == InetProtocol::Tcp ? 0 : 1;
}

}  // namespace

// options_ is declared before owners_, so it is already moved in when rootDir is read here.
LinuxEndpointSource::LinuxEndpointSource(LinuxEndpointSourceOptions options)
    : options_(std::move(options)),
      owners_(PathUnderRoot(options_.rootDir, "proc"), options_.ownerScanThreads) {}

std::optional<std::vector<KernelSocket>> LinuxEndpointSource::ReadSockets(InetProtocol protocol) {
    // Dropped first so a later IPv6 read never takes the sockets of an older dump, even when this
    // read falls back to /proc.
    pending6_[Slot(protocol)].reset();
    if (options_.useNetlink) {
        if (auto tables = DumpInetSocketTables(protocol, trafficWanted_, true)) {
            pending6_[Slot(protocol)] = std::move(tables->ipv6);
            return std::move(tables->ipv4);
        }
    }
    return ReadProcNetSockets(options_.rootDir, protocol);
}

std::optional<std::vector<Inet6Socket>> LinuxEndpointSource::ReadSockets6(InetProtocol protocol) {
    // std::exchange empties the slot, so one IPv4 read serves at most one IPv6 read; the next IPv6
    // read dumps afresh.
    if (auto pending = std::exchange(pending6_[Slot(protocol)], std::nullopt)) {
        return pending;
    }
    if (options_.useNetlink) {
        if (auto tables = DumpInetSocketTables(protocol, trafficWanted_, false)) {
            return std::move(tables->ipv6);
        }
    }
    // Without netlink, each IPv6 read parses the /proc files itself, so the IPv4 and IPv6 tables
    // may show different moments.
    return ReadProcNet6Endpoints(options_.rootDir, protocol);
}

template <typename Socket>
const std::vector<std::uint32_t>& LinuxEndpointSource::FindOwners(
    const std::vector<Socket>& sockets) {
    // The buffers are members, reused across reads; the returned pids_ stays valid only until the
    // next call.
    inodes_.resize(sockets.size());
    std::transform(sockets.begin(), sockets.end(), inodes_.begin(),
                   [](const Socket& socket) { return socket.inode; });
    pids_.resize(sockets.size());
    // pids_ is sized to match inodes_ before owners_ fills one pid per inode, in the same order.
    owners_.FindOwners(inodes_, pids_);
    return pids_;
}

template <typename Row, typename Socket, typename ToRow, typename Before>
EndpointSnapshot<Row> LinuxEndpointSource::MakeSnapshot(const std::vector<Socket>& sockets,
                                                        ToRow toRow, Before before) {
    const std::vector<std::uint32_t>& pids = FindOwners(sockets);
    EndpointSnapshot<Row> snapshot;
    snapshot.OwnerPidsKnown = true;
    snapshot.rows.reserve(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        // pids[i] belongs to sockets[i]; a socket toRow rejects leaves no row, so rows can be
        // fewer than sockets.
        if (const std::optional<Row> row = toRow(sockets[i], pids[i])) {
            snapshot.rows.push_back(*row);
        }
    }
    std::sort(snapshot.rows.begin(), snapshot.rows.end(), before);
    return snapshot;
}

std::optional<TcpEndpointSnapshot> LinuxEndpointSource::ReadTcpEndpoints() {
    const auto sockets = ReadSockets(InetProtocol::Tcp);
    if (!sockets) {
        return std::nullopt;
    }
    return MakeSnapshot<TcpEndpointRow>(
        *sockets,
        [](const KernelSocket& socket, std::uint32_t pid) -> std::optional<TcpEndpointRow> {
            // For example TCP_NEW_SYN_RECV (12) maps to SynRcvd, while an unknown state number
            // maps to 0 and is dropped.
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
                                  socket.trafficKnown,
                                  SocketIdentity(socket.cookie, socket.inode, socket.linuxState)};
        },
        TcpRowBefore);
}

std::optional<UdpEndpointSnapshot> LinuxEndpointSource::ReadUdpEndpoints() {
    const auto sockets = ReadSockets(InetProtocol::Udp);
    if (!sockets) {
        return std::nullopt;
    }
    return MakeSnapshot<UdpEndpointRow>(
        *sockets,
        [](const KernelSocket& socket, std::uint32_t pid) -> std::optional<UdpEndpointRow> {
            // Every UDP socket becomes a row; there is no state to filter on.
            return UdpEndpointRow{socket.localAddr, socket.localPort, pid};
        },
        UdpRowBefore);
}

std::optional<Tcp6EndpointSnapshot> LinuxEndpointSource::ReadTcp6Endpoints() {
    const auto sockets = ReadSockets6(InetProtocol::Tcp);
    if (!sockets) {
        return std::nullopt;
    }
    return MakeSnapshot<Tcp6EndpointRow>(
        *sockets,
        [](const Inet6Socket& socket, std::uint32_t pid) -> std::optional<Tcp6EndpointRow> {
            const std::uint32_t state = MibTcpState(socket.linuxState);
            if (state == 0) {
                return std::nullopt;
            }
            Tcp6EndpointRow row;
            row.ucLocalAddr = socket.localAddr;
            // Both zones use the socket's one interface index, each only when its address needs a
            // zone.
            row.dwLocalScopeId = ScopeOf(socket.localAddr, socket.interfaceIndex);
            row.dwLocalPort = socket.localPort;
            row.ucRemoteAddr = socket.remoteAddr;
            row.dwRemoteScopeId = ScopeOf(socket.remoteAddr, socket.interfaceIndex);
            row.dwRemotePort = socket.remotePort;
            row.dwState = state;
            row.dwOwningPid = pid;
            row.bytesSent = socket.bytesSent;
            row.bytesReceived = socket.bytesReceived;
            row.trafficKnown = socket.trafficKnown;
            // A request socket gets identity 0 whatever its cookie.
            row.socketId = SocketIdentity(socket.cookie, socket.inode, socket.linuxState);
            return row;
        },
        Tcp6RowBefore);
}

std::optional<Udp6EndpointSnapshot> LinuxEndpointSource::ReadUdp6Endpoints() {
    const auto sockets = ReadSockets6(InetProtocol::Udp);
    if (!sockets) {
        return std::nullopt;
    }
    return MakeSnapshot<Udp6EndpointRow>(
        *sockets,
        [](const Inet6Socket& socket, std::uint32_t pid) -> std::optional<Udp6EndpointRow> {
            return Udp6EndpointRow{socket.localAddr,
                                   ScopeOf(socket.localAddr, socket.interfaceIndex),
                                   socket.localPort, pid};
        },
        Udp6RowBefore);
}

std::string LinuxEndpointSource::ZoneName(std::uint32_t scopeId) {
    return InterfaceZoneName(scopeId);
}

}  // namespace konnexa
