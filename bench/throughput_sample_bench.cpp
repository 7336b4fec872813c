// What the throughput graph's sampling costs: one reading of the adapters' counters from the
// system and its step into the history, as the window does once a second. It reads the adapter
// table only, never the socket tables, so its cost does not grow with the sockets: run it with
// and without 50,000 loopback connections held open to see that,
//
//   loopback_connections 50000 &   # wait for its "ready" line
//   throughput_sample_bench
//
// The counter "core_percent" is the share of one core that sampling once a second takes.

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "monitor/throughput_history.h"
#include "platform/platform.h"

namespace konnexa {
namespace {

void BM_ThroughputSample(benchmark::State& state) {
    Platform platform = MakeSystemPlatform();
    ThroughputHistory history;
    std::vector<MibIfRow> adapters;
    std::int64_t now = 0;
    const std::clock_t started = std::clock();
    for (auto _ : state) {
        if (platform.tables->GetIfTable(adapters) != 0) {
            state.SkipWithError("the adapter table could not be read");
            return;
        }
        now += 1000;
        history.Take(adapters, now);
    }
    state.counters["adapters"] = static_cast<double>(adapters.size());
    // The process's processor time per sample (the kernel's share included) as a share of the
    // second between two samples.
    const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThroughputSample)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
