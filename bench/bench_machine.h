/*
 * Builds fake machines for the benchmarks, with every endpoint derived from its row index and
 * pushed into a FakeEndpointSource. Machine fills its source, service names and processes in its
 * constructor so that they match the ports and pids the rows use, and NewMonitor then connects a
 * ConnectionMonitor to them. BusyTable gives a TCP table whose changed and unchanged forms differ
 * only in the state of every changeEvery-th row, so alternating them changes a fixed number of
 * connections per refresh.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "fakes/fake_platform.h"
#include "monitor/connection_monitor.h"

namespace konnexa::bench {

using testing::FakeEndpointSource;
using testing::FakeProcessSource;
using testing::FakeReverseResolver;
using testing::FakeServiceNames;

// The IPv6 address 2001:db8::<a>:<b>:<c>:<d>, for an IPv6 machine of the same shape.
inline Ipv6Bytes DocumentationAddress(std::uint32_t ipv4) {
    Ipv6Bytes bytes{0x20, 0x01, 0x0D, 0xB8};
    for (int i = 0; i < 4; ++i) {
        // Bytes left out of the initialiser are zero. The value's low byte goes to index 9, the
        // low byte of the fifth 16-bit group, and each higher byte goes to the low byte of the
        // next group. For example, 0x0500000A puts 0x0A at index 9 and 0x05 at index 15, and
        // leaves indexes 11 and 13 at zero.
        bytes[9 + 2 * i] = static_cast<std::uint8_t>(ipv4 >> (8 * i));
    }
    return bytes;
}

// The connections of a busy machine, in the kernel's order: many hosts, two services, fifty
// processes. With changed, every changeEvery-th connection waits to close instead.
inline TcpEndpointSnapshot BusyTable(std::size_t rows, std::size_t changeEvery, bool changed) {
    TcpEndpointSnapshot table{{}, true};
    table.rows.reserve(rows);
    const std::uint32_t local = AddressFromOctets(10, 0, 0, 5);
    for (std::size_t i = 0; i < rows; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Hosts come from the low 24 bits of the index, so they stay distinct up to 16,777,216
        // rows.
        const std::uint32_t remote =
            AddressFromOctets(93, static_cast<std::uint8_t>(n >> 16),
                              static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n));
        // With changeEvery 50, rows 1, 51, 101 and so on wait. The changeEvery > 0 test avoids a
        // division by zero and leaves every row established.
        const bool waits = changed && changeEvery > 0 && i % changeEvery == 1;
        // Local ports cycle through 32768 to 60767, every third row goes to port 443 and the rest
        // to 80, and owners run through pids 1000 to 1049.
        table.rows.push_back({waits ? kTcpStateTimeWait : kTcpStateEstablished, local,
                              PortField(static_cast<std::uint16_t>(32768 + n % 28000)), remote,
                              PortField(n % 3 == 0 ? 443 : 80), 1000 + n % 50});
    }
    return table;
}

// Whether a machine's source gives each TCP connection's traffic figures.
enum class Traffic { Unknown, Known };

// A machine with endpoints endpoints: a tenth UDP, the rest TCP (a few listeners, most of them
// connections to many hosts), owned by fifty processes, in the order the kernel lists them.
// With ipv6 the same endpoints are IPv6 ones, and the IPv4 tables are empty.
struct Machine {
    explicit Machine(std::size_t endpoints, bool ipv6 = false, Traffic traffic = Traffic::Unknown) {
        TcpEndpointSnapshot tcp{{}, true};
        UdpEndpointSnapshot udp{{}, true};
        // The UDP count is a tenth, rounded down, so 100,000 endpoints give 10,000 UDP and 90,000
        // TCP rows.
        const std::size_t udpCount = endpoints / 10;
        const std::size_t tcpCount = endpoints - udpCount;
        const std::uint32_t local = AddressFromOctets(10, 0, 0, 5);
        for (std::size_t i = 0; i < tcpCount; ++i) {
            const auto n = static_cast<std::uint32_t>(i);
            const auto pid = 1000 + n % 50;
            // Every hundredth TCP row, starting with the first, is a listener with no remote end,
            // on port 1000 + i/100. For example, 90,000 TCP rows give listeners on ports 1000 to
            // 1899. Because of the continue, listeners never get traffic figures.
            if (i % 100 == 0) {
                tcp.rows.push_back({kTcpStateListen, local,
                                    PortField(static_cast<std::uint16_t>(1000 + i / 100)), 0, 0,
                                    pid});
                continue;
            }
            const std::uint32_t remote =
                AddressFromOctets(93, static_cast<std::uint8_t>(n >> 16),
                                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n));
            tcp.rows.push_back({kTcpStateEstablished, local,
                                PortField(static_cast<std::uint16_t>(32768 + n % 28000)), remote,
                                PortField(n % 3 == 0 ? 443 : 80), pid});
            if (traffic == Traffic::Known) {
                tcp.rows.back() = testing::WithTraffic(tcp.rows.back(), 1000 * n, 100 * n);
            }
        }
        for (std::size_t i = 0; i < udpCount; ++i) {
            const auto n = static_cast<std::uint32_t>(i);
            udp.rows.push_back(
                {local, PortField(static_cast<std::uint16_t>(20000 + n)), 1000 + n % 50});
        }
        if (ipv6) {
            Tcp6EndpointSnapshot tcp6{{}, true};
            for (const TcpEndpointRow& row : tcp.rows) {
                Tcp6EndpointRow converted;
                converted.ucLocalAddr = DocumentationAddress(row.dwLocalAddr);
                converted.dwLocalPort = row.dwLocalPort;
                // Only listeners have a zero remote address here, and it stays the all-zero IPv6
                // address rather than taking the prefix.
                converted.ucRemoteAddr =
                    row.dwRemoteAddr == 0 ? Ipv6Bytes{} : DocumentationAddress(row.dwRemoteAddr);
                converted.dwRemotePort = row.dwRemotePort;
                converted.dwState = row.dwState;
                converted.dwOwningPid = row.dwOwningPid;
                tcp6.rows.push_back(converted);
            }
            Udp6EndpointSnapshot udp6{{}, true};
            for (const UdpEndpointRow& row : udp.rows) {
                udp6.rows.push_back(
                    {DocumentationAddress(row.dwLocalAddr), 0, row.dwLocalPort, row.dwOwningPid});
            }
            source.PushTcp6(std::move(tcp6));
            source.PushUdp6(std::move(udp6));
            // The emptied IPv4 tables are still pushed below, so IPv4 queries get empty tables.
            tcp.rows.clear();
            udp.rows.clear();
        }
        source.PushTcp(std::move(tcp));
        source.PushUdp(std::move(udp));
        services.Add(80, "TCP", "http");
        services.Add(443, "TCP", "https");
        for (std::uint32_t pid = 1000; pid < 1050; ++pid) {
            processes.Add(pid, {"worker", "/usr/lib/konnexa-bench/worker-" + std::to_string(pid)});
        }
    }

    std::unique_ptr<ConnectionMonitor> NewMonitor(bool byName) {
        // Each call replaces the machine's resolver and hands the new one to the new monitor.
        resolver = std::make_unique<FakeReverseResolver>();
        auto monitor = std::make_unique<ConnectionMonitor>(
            MonitorSeams{source, *resolver, services, processes});
        monitor->LocalHostName = "benchhost";
        monitor->switches.byName = byName;
        monitor->switches.showUdp = true;
        return monitor;
    }

    FakeEndpointSource source;
    FakeServiceNames services;
    FakeProcessSource processes;
    std::unique_ptr<FakeReverseResolver> resolver;
};

}  // namespace konnexa::bench
