#pragma once

// The machine of the benchmarks of the usage counting and the metrics export: 100,000 TCP
// connections of fifty processes, each with its socket identity and traffic figures.

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "fakes/fake_platform.h"
#include "platform/connection_end_source.h"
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

// The fifty processes that own the connections, each an executable of its own.
inline void AddWorkers(testing::FakeProcessSource& processes) {
    for (std::uint32_t pid = 1000; pid < 1050; ++pid) {
        processes.Add(pid, {"worker", "/usr/lib/konnexa-bench/worker-" + std::to_string(pid)});
    }
}

// The ends of kEndsPerRefresh connections, numbered on from nextEnd.
inline std::vector<ConnectionEnd> EndedConnections(std::uint64_t& nextEnd) {
    std::vector<ConnectionEnd> ends(kEndsPerRefresh);
    for (ConnectionEnd& end : ends) {
        end.socketId = nextEnd++;
        end.bytesSent = 1500;
        end.bytesReceived = 300;
    }
    return ends;
}

// Two ways of one refresh timed side by side, in wall and in this thread's processor time
// (which other programs on a busy machine do not lengthen); each goes first every other time,
// so that neither finds the tables warmer.
struct SideBySide {
    double wallMs[2] = {};
    double cpuMs[2] = {};

    void Time(std::uint64_t refresh, const std::function<void()>& first,
              const std::function<void()>& second) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + static_cast<int>(refresh % 2)) % 2;
            const double cpuStart = ThreadCpuMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            (which == 0 ? first : second)();
            cpuMs[which] += ThreadCpuMilliseconds() - cpuStart;
            wallMs[which] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        }
    }
};

}  // namespace konnexa
