// The connection page grouped by process over the machine's own socket table: each refresh,
// the kernel's read included, and building the grouped lines after it are timed apart, without
// and with the traffic figures. The counter "grouped" is the grouped refresh over the plain one
// from the same iterations. For the figure at 100,000 sockets, hold 50,000 loopback connections
// (both ends count) first:
//
//   loopback_connections 50000 6 &   # wait for its "ready" line
//   live_grouped_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The grouped connection page over the system's sources (names off), after its first fill.
struct LivePage {
    explicit LivePage(bool traffic) : platform(MakeSystemPlatform()) {
        platform.endpoints->SetTrafficWanted(traffic);
        monitor = std::make_unique<ConnectionMonitor>(MonitorSeams{
            *platform.endpoints, *platform.resolver, *platform.services, *platform.processes});
        monitor->switches.byName = false;
        monitor->switches.showUdp = true;
        monitor->UpdateConnectionList(true);
        sort = std::make_unique<ConnectionSort>(monitor->List(), collator);
        view = std::make_unique<ConnectionView>(*monitor, *sort);
        view->SetGrouped(true);
        view->BuildLines();
    }

    Platform platform;
    std::unique_ptr<ConnectionMonitor> monitor;
    FixedCollator collator;
    std::unique_ptr<ConnectionSort> sort;
    std::unique_ptr<ConnectionView> view;
};

// Argument 1: the traffic figures are read.
void BM_LiveGroupedRefresh(benchmark::State& state) {
    LivePage page(state.range(0) != 0);
    double refreshing = 0;
    double grouping = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        page.monitor->UpdateConnectionList(false);
        const auto refreshed = Clock::now();
        page.view->BuildLines();
        benchmark::DoNotOptimize(page.view->Lines().Count());
        refreshing += Milliseconds(refreshed - start);
        grouping += Milliseconds(Clock::now() - refreshed);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(page.monitor->List().Count());
    state.counters["groups"] = static_cast<double>(page.view->Lines().Groups().size());
    state.counters["refresh_ms"] = refreshing / iterations;
    state.counters["lines_ms"] = grouping / iterations;
    state.counters["grouped"] = (refreshing + grouping) / refreshing;
    state.SetLabel(state.range(0) != 0 ? "with traffic" : "without traffic");
}
BENCHMARK(BM_LiveGroupedRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
