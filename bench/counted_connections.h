#pragma once

// The machine of the benchmarks of the usage counting and the metrics export: 100,000 TCP
// connections of fifty processes, each with its socket identity and traffic figures.

#include <time.h>

#include <cstddef>
#include <cstdint>

#include "platform/endpoint_rows.h"

namespace konnexa {

inline constexpr std::size_t kConnections = 100'000;
inline constexpr std::size_t kEndsPerRefresh = 1'000;

// The machine's connections; with moved, every tenth has moved some more bytes.
inline TcpEndpointSnapshot Connections(bool moved) {
    TcpEndpointSnapshot table{{}, true};
    table.rows.reserve(kConnections);
    const std::uint32_t local = AddressFromOctets(10, 0, 0, 5);
    for (std::size_t i = 0; i < kConnections; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        TcpEndpointRow row{
            kTcpStateEstablished,
            local,
            PortField(static_cast<std::uint16_t>(32768 + n % 28000)),
            AddressFromOctets(93, static_cast<std::uint8_t>(n >> 16),
                              static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)),
            PortField(n % 3 == 0 ? 443 : 80),
            1000 + n % 50};
        if (i % 100 == 0) {
            row.dwState = kTcpStateListen;
            row.dwRemoteAddr = 0;
            row.dwRemotePort = 0;
        }
        row.socketId = 1'000'000 + i;
        row.trafficKnown = true;
        row.bytesSent = 1000 * std::uint64_t{n} + (moved && i % 10 == 0 ? 5000 : 0);
        row.bytesReceived = 100 * std::uint64_t{n} + (moved && i % 10 == 0 ? 700 : 0);
        table.rows.push_back(row);
    }
    return table;
}

inline double ThreadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace konnexa
