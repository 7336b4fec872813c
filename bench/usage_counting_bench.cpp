// What the usage counting costs a refresh: 100,000 TCP connections of fifty processes, each with
// its socket identity and traffic figures, a tenth of them moving between two refreshes, and a
// thousand connections ending per refresh. Two monitors over the same tables refresh in turn,
// one of them counting; the counter "ratio" is the counting refresh over the plain one, from the
// same iterations, whatever else the machine is doing.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "counted_connections.h"
#include "fakes/fake_platform.h"
#include "monitor/connection_monitor.h"
#include "usage/live_usage_counting.h"

namespace konnexa {
namespace {

struct Machine {
    Machine() {
        AddWorkers(processes);
        for (ConnectionMonitor* monitor : {&plain, &counting}) {
            monitor->switches.byName = false;
        }
    }

    testing::FakeEndpointSource source;
    testing::FakeReverseResolver resolver;
    testing::FakeServiceNames services;
    testing::FakeProcessSource processes;
    testing::FakeConnectionEndSource ends;
    ConnectionMonitor plain{{source, resolver, services, processes}};
    ConnectionMonitor counting{{source, resolver, services, processes}};
    LiveUsageCounting usage{counting, source, ends, processes};
};

void BM_RefreshWithAndWithoutCounting(benchmark::State& state) {
    Machine machine;
    const TcpEndpointSnapshot tables[2] = {Connections(false), Connections(true)};
    machine.source.PushTcp(tables[0]);
    machine.plain.UpdateConnectionList(true);
    machine.counting.UpdateConnectionList(true);

    SideBySide times;  // 0: plain, 1: counting
    std::uint64_t refresh = 0;
    std::uint64_t nextEnd = 1;
    for (auto _ : state) {
        state.PauseTiming();
        ++refresh;
        machine.source.PushTcp(tables[refresh % 2]);
        for (const ConnectionEnd& end : EndedConnections(nextEnd)) {
            machine.ends.Push(end);
        }
        state.ResumeTiming();
        times.Time(
            refresh, [&] { machine.plain.UpdateConnectionList(false); },
            [&] { machine.counting.UpdateConnectionList(false); });
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = times.wallMs[0] / iterations;
    state.counters["counting_ms"] = times.wallMs[1] / iterations;
    state.counters["ratio"] = times.wallMs[1] / times.wallMs[0];
    // The same by the processor time of this thread alone, which other programs on a busy
    // machine do not lengthen.
    state.counters["cpu_ratio"] = times.cpuMs[1] / times.cpuMs[0];
    state.counters["programs"] = static_cast<double>(machine.usage.Counter().Programs().size());
    state.counters["remembered"] = static_cast<double>(machine.usage.Counter().KnownConnections());
}
BENCHMARK(BM_RefreshWithAndWithoutCounting)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
