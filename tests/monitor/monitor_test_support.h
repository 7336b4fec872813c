/*
 * Builds and serves endpoint tables for monitor tests. Helpers turn addresses and ports into rows
 * of the shape the system tables use, and CurrentTables serves those rows through the endpoint
 * source seam. MonitorFixture wires a ConnectionMonitor to these tables and to fake resolver,
 * service and process seams. A test sets the tables, calls Refresh and reads the list back by cell
 * or by record. Each Refresh is one update, and the monitor's change flags are cleared after it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fakes/fake_platform.h"
#include "monitor/connection_monitor.h"

namespace konnexa::testing {

inline constexpr std::uint32_t kAny = 0;
inline constexpr std::uint32_t kLoopback = AddressFromOctets(127, 0, 0, 1);
inline constexpr std::uint32_t kLanHost = AddressFromOctets(10, 0, 0, 5);
inline constexpr std::uint32_t kWebHost = AddressFromOctets(93, 184, 216, 34);
inline constexpr auto kEstab = kTcpStateEstablished;
inline constexpr auto kListen = kTcpStateListen;

// Ports go through PortField so the rows hold them in the table's field form, the form PortNumber
// reads back.
inline TcpEndpointRow Tcp(std::uint32_t state, std::uint32_t localAddr, std::uint16_t localPort,
                          std::uint32_t remoteAddr, std::uint16_t remotePort,
                          std::uint32_t pid = 100) {
    return {state, localAddr, PortField(localPort), remoteAddr, PortField(remotePort), pid};
}

inline UdpEndpointRow Udp(std::uint32_t localAddr, std::uint16_t localPort,
                          std::uint32_t pid = 100) {
    return {localAddr, PortField(localPort), pid};
}

// An IPv6 address from its eight groups.
inline Ipv6Bytes V6(std::initializer_list<int> groups) {
    Ipv6Bytes bytes{};
    std::size_t at = 0;
    for (const int group : groups) {
        // Each group is stored high byte first, so 0x2001 gives 0x20 then 0x01. Fewer than eight
        // groups leave the remaining bytes zero.
        bytes[at++] = static_cast<std::uint8_t>(group >> 8);
        bytes[at++] = static_cast<std::uint8_t>(group & 0xFF);
    }
    return bytes;
}

inline const Ipv6Bytes kAny6 = V6({0, 0, 0, 0, 0, 0, 0, 0});
inline const Ipv6Bytes kLoopback6 = V6({0, 0, 0, 0, 0, 0, 0, 1});
inline const Ipv6Bytes kWebHost6 = V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0x80});
inline const Ipv6Bytes kLanHost6 = V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5});

// Both ends get the same scope id, so a zone given by a test applies to the local and remote
// address alike.
inline Tcp6EndpointRow Tcp6(std::uint32_t state, const Ipv6Bytes& localAddr,
                            std::uint16_t localPort, const Ipv6Bytes& remoteAddr,
                            std::uint16_t remotePort, std::uint32_t pid = 100,
                            std::uint32_t scopeId = 0) {
    Tcp6EndpointRow row;
    row.ucLocalAddr = localAddr;
    row.dwLocalScopeId = scopeId;
    row.dwLocalPort = PortField(localPort);
    row.ucRemoteAddr = remoteAddr;
    row.dwRemoteScopeId = scopeId;
    row.dwRemotePort = PortField(remotePort);
    row.dwState = state;
    row.dwOwningPid = pid;
    return row;
}

inline Udp6EndpointRow Udp6(const Ipv6Bytes& localAddr, std::uint16_t localPort,
                            std::uint32_t pid = 100, std::uint32_t scopeId = 0) {
    // The aggregate order is address, scope id, port field, pid.
    return {localAddr, scopeId, PortField(localPort), pid};
}

// The machine's tables as they are now: each read returns them, nothing when a table is unset
// (a failed read).
class CurrentTables : public EndpointTableSource {
public:
    // Each read is counted so tests can check which tables an update reads. An unset optional
    // returns nullopt, just as a failed read would.
    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        ++tcpReads;
        return tcp;
    }
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override {
        ++udpReads;
        return udp;
    }
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() override {
        ++tcp6Reads;
        return tcp6;
    }
    std::optional<Udp6EndpointSnapshot> ReadUdp6Endpoints() override {
        ++udp6Reads;
        return udp6;
    }
    // Scope 2 gets the name eth0 and every other scope its number, so tests see both named and
    // numbered zones.
    std::string ZoneName(std::uint32_t scopeId) override {
        return scopeId == 2 ? "eth0" : std::to_string(scopeId);
    }

    std::optional<TcpEndpointSnapshot> tcp;
    std::optional<UdpEndpointSnapshot> udp;
    // Empty IPv6 tables that read well, unless a test sets them.
    std::optional<Tcp6EndpointSnapshot> tcp6 = Tcp6EndpointSnapshot{{}, true};
    std::optional<Udp6EndpointSnapshot> udp6 = Udp6EndpointSnapshot{{}, true};
    int tcpReads = 0;
    int udpReads = 0;
    int tcp6Reads = 0;
    int udp6Reads = 0;
};

// A monitor over scripted seams; Refresh does what the refresh dispatcher does around a call.
class MonitorFixture {
public:
    MonitorFixture() {
        monitor.LocalHostName = "testhost";
        // Port 80 has a name only for TCP and port 53 only for UDP. Pid 100 has a full path, while
        // pid 200 has only a file name.
        services.Add(80, "TCP", "http");
        services.Add(53, "UDP", "domain");
        processes.Add(100, {"sshd", "/usr/sbin/sshd"});
        processes.Add(200, {"firefox", ""});
    }

    void Refresh() {
        // The list is rebuilt only when it is empty. The flags are cleared afterwards, so a flag
        // set by a test lasts for exactly one update.
        monitor.UpdateConnectionList(monitor.List().Empty());
        monitor.NamesChanged = false;
        monitor.AllEndpointsChanged = false;
    }

    // Replaces only the IPv4 TCP table; the other tables keep whatever the test set.
    void Refresh(TcpEndpointSnapshot tcp) {
        source.tcp = std::move(tcp);
        Refresh();
    }

    // Returns seven cells: the caption as column 0 and sub-items 0 to 5 as columns 1 to 6.
    std::array<std::string, 7> Cells(std::size_t row) const {
        std::array<std::string, 7> cells;
        for (int column = 0; column < 7; ++column) {
            cells[static_cast<std::size_t>(column)] = std::string(monitor.List().Text(row, column));
        }
        return cells;
    }

    std::string Cell(std::size_t row, int column) const {
        return std::string(monitor.List().Text(row, column));
    }

    // The row must carry connection data, because the result is dereferenced without a check.
    const ConnectionItemData& Record(std::size_t row) const {
        return *ConnectionDataOf(monitor.List().Row(row));
    }

    CurrentTables source;
    FakeReverseResolver resolver;
    FakeServiceNames services;
    FakeProcessSource processes;
    // Declared after the seams because members are built in declaration order and the monitor is
    // given references to them.
    ConnectionMonitor monitor{{source, resolver, services, processes}};
};

}  // namespace konnexa::testing
