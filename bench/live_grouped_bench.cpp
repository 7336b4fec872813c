// The connection page grouped by process over the machine's own socket table: each refresh,
// the kernel's read included, and building the grouped lines after it are timed apart, without
// and with the traffic figures. The counter "grouped" is the grouped refresh over the plain one
// from the same iterations. For the figure at 100,000 sockets, hold 50,000 loopback connections
// (both ends count) first:
//
//   loopback_connections 50000 6 &   # wait for its "ready" line
//   live_grouped_bench

#include <benchmark/benchmark.h>

#include <memory>

#include "grouped_refresh_timing.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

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
    bench::TimeGroupedRefreshes(state, *page.monitor, *page.view);
    state.counters["rows"] = static_cast<double>(page.monitor->List().Count());
    state.counters["groups"] = static_cast<double>(page.view->Lines().Groups().size());
    state.SetLabel(state.range(0) != 0 ? "with traffic" : "without traffic");
}
BENCHMARK(BM_LiveGroupedRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
