// What the metrics export costs: a steady refresh of 100,000 TCP connections of fifty programs
// (a tenth of them moving between two refreshes, a thousand ending per refresh) with the usage
// counting alone, as --record runs it, beside the same refresh with the export too (the tables
// tallied on their way and the text written); the counter "ratio" is the second over the first,
// from the same iterations. And what serving a scrape of that machine's text costs: one GET
// /metrics over loopback, connection included, answered by the real server.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/metrics_server.h"
#include "counted_connections.h"
#include "fakes/fake_platform.h"
#include "metrics/endpoint_tally.h"
#include "metrics/metrics_exposition.h"
#include "monitor/connection_monitor.h"
#include "usage/live_usage_counting.h"

namespace konnexa {
namespace {

// Two monitors over the same tables, each with its usage counting; the second reads through
// the export's tally and writes the text after each refresh.
struct Machine {
    Machine() {
        AddWorkers(processes);
        for (ConnectionMonitor* monitor : {&counting, &exporting}) {
            monitor->switches.byName = false;
        }
    }

    std::string Export(std::chrono::duration<double> took) {
        MetricsRefresh refresh;
        refresh.endpoints = tally.TakeTally();
        refresh.traffic = exportingUsage.Counter().Programs();
        refresh.lostEnds = exportingUsage.Counter().LostEnds();
        refresh.refreshSeconds = took.count();
        refresh.version = "1.0.0.0";
        return exposition.Text(refresh);
    }

    testing::FakeEndpointSource source;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    testing::FakeProcessSource processes;
    testing::FakeConnectionEndSource ends;
    testing::FakeConnectionEndSource exportingEnds;
    TallyingEndpointSource tally{source, processes};
    ConnectionMonitor counting{{source, resolver, services, processes}};
    ConnectionMonitor exporting{{tally, resolver, services, processes}};
    LiveUsageCounting countingUsage{counting, source, ends, processes};
    LiveUsageCounting exportingUsage{exporting, source, exportingEnds, processes};
    MetricsExposition exposition;
};

void BM_RefreshWithAndWithoutExport(benchmark::State& state) {
    Machine machine;
    const TcpEndpointSnapshot tables[2] = {Connections(false), Connections(true)};
    machine.source.PushTcp(tables[0]);
    machine.counting.UpdateConnectionList(true);
    machine.exporting.UpdateConnectionList(true);
    machine.Export({});

    SideBySide times;  // 0: counting alone, 1: with the export
    std::size_t textBytes = 0;
    std::uint64_t refresh = 0;
    std::uint64_t nextEnd = 1;
    for (auto _ : state) {
        state.PauseTiming();
        ++refresh;
        machine.source.PushTcp(tables[refresh % 2]);
        for (const ConnectionEnd& end : EndedConnections(nextEnd)) {
            machine.ends.Push(end);
            machine.exportingEnds.Push(end);
        }
        state.ResumeTiming();
        times.Time(
            refresh, [&] { machine.counting.UpdateConnectionList(false); },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                machine.exporting.UpdateConnectionList(false);
                textBytes = machine.Export(std::chrono::steady_clock::now() - start).size();
            });
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["counting_ms"] = times.wallMs[0] / iterations;
    state.counters["exporting_ms"] = times.wallMs[1] / iterations;
    state.counters["ratio"] = times.wallMs[1] / times.wallMs[0];
    state.counters["cpu_ratio"] = times.cpuMs[1] / times.cpuMs[0];
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}
BENCHMARK(BM_RefreshWithAndWithoutExport)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One scrape over loopback: connect, ask, read the whole answer.
void BM_ScrapeOf100000Sockets(benchmark::State& state) {
    Machine machine;
    machine.source.PushTcp(Connections(false));
    machine.exporting.UpdateConnectionList(true);
    const std::string text = machine.Export({});

    // A free loopback port, asked of the system.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    const auto server = MetricsServer::Start({"127.0.0.1", ntohs(address.sin_port), true});
    if (!server) {
        state.SkipWithError("the loopback port could not be bound");
        return;
    }
    server->Publish(text);

    const std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<char> buffer(1 << 16);
    std::size_t answered = 0;
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            state.SkipWithError("no connection");
            ::close(fd);
            return;
        }
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        answered = 0;
        for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
            answered += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    state.counters["answer_bytes"] = static_cast<double>(answered);
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ScrapeOf100000Sockets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
