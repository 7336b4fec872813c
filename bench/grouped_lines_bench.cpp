// The connection page grouped by process, as the shell builds its lines for every window, over
// 100,000 endpoints of fifty processes (names off): the plain steady refresh beside the same
// refresh followed by building the lines, with every group closed and with every group open,
// and building the lines alone; and the grouped refresh again where every connection has
// traffic figures. The grouped refresh over the plain one is what grouping costs
// a refresh; the counter "grouped" gives it from the same iterations.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench_page.h"
#include "grouped_refresh_timing.h"

namespace konnexa {
namespace {

constexpr std::size_t kRows = 100'000;

// The list of kRows endpoints with the page's view over it, grouped.
struct Page : bench::Page {
    explicit Page(bench::Traffic traffic = bench::Traffic::Unknown) : bench::Page(kRows, traffic) {
        view->SetGrouped(true);
        view->BuildLines();
    }

    void OpenAll(bool open) {
        view->BuildLines();
        for (const LineGroup& group : std::vector<LineGroup>(view->Lines().Groups())) {
            view->Lines().SetOpen(group.process, open);
        }
    }
};

Page& SharedPage() {
    static Page page;
    return page;
}

// The same page where the source gives every TCP connection's traffic, which the groups sum.
Page& TrafficPage() {
    static Page page(bench::Traffic::Known);
    return page;
}

void Report(benchmark::State& state, const Page& page) {
    state.counters["groups"] = static_cast<double>(page.view->Lines().Groups().size());
    state.counters["lines"] = static_cast<double>(page.view->Lines().Count());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kRows));
}

void PlainSteadyRefresh(benchmark::State& state, Page& page) {
    for (auto _ : state) {
        page.monitor->UpdateConnectionList(false);
        benchmark::DoNotOptimize(page.monitor->List().Count());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kRows));
}

void BM_PlainSteadyRefresh(benchmark::State& state) {
    PlainSteadyRefresh(state, SharedPage());
}
BENCHMARK(BM_PlainSteadyRefresh)->Unit(benchmark::kMillisecond);

void BM_PlainSteadyRefreshWithTraffic(benchmark::State& state) {
    PlainSteadyRefresh(state, TrafficPage());
}
BENCHMARK(BM_PlainSteadyRefreshWithTraffic)->Unit(benchmark::kMillisecond);

// The refresh and the lines built anew, as a window grouped by process does it; argument 1:
// every group open.
void GroupedSteadyRefresh(benchmark::State& state, Page& page) {
    page.OpenAll(state.range(0) != 0);
    bench::TimeGroupedRefreshes(state, *page.monitor, *page.view);
    Report(state, page);
}

void BM_GroupedSteadyRefresh(benchmark::State& state) {
    GroupedSteadyRefresh(state, SharedPage());
}
BENCHMARK(BM_GroupedSteadyRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same with traffic figures for every TCP connection, whose sums grouping reads from the
// rows themselves.
void BM_GroupedSteadyRefreshWithTraffic(benchmark::State& state) {
    GroupedSteadyRefresh(state, TrafficPage());
}
BENCHMARK(BM_GroupedSteadyRefreshWithTraffic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Building the lines alone; argument 1: every group open.
void BM_BuildLines(benchmark::State& state) {
    Page& page = SharedPage();
    page.OpenAll(state.range(0) != 0);
    for (auto _ : state) {
        page.view->BuildLines();
        benchmark::DoNotOptimize(page.view->Lines().Count());
    }
    Report(state, page);
}
BENCHMARK(BM_BuildLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Building the lines with a filter that lets a tenth of the rows through, every group open.
void BM_BuildLinesFiltered(benchmark::State& state) {
    Page& page = SharedPage();
    page.OpenAll(true);
    page.view->SetFilterText("worker-101");
    for (auto _ : state) {
        page.view->BuildLines();
        benchmark::DoNotOptimize(page.view->Lines().Count());
    }
    Report(state, page);
    page.view->SetFilterText("");
}
BENCHMARK(BM_BuildLinesFiltered)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
