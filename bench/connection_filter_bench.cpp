// The quick filter of the connection page, as the shell decides it for every window: one
// keystroke in the filter field over 100,000 rows (names off), i.e. the text one character
// longer and the rows it lets through chosen anew, from those the text before it let through.
// Typing "93.0.1" goes from many matches to few; a first character that no row has is the worst
// case, every cell of every row compared; an empty filter costs nothing per row.
// The keystrokes search the rows' texts folded once for the list as it is; folding them again
// after the list changed is timed on its own, as the refresh or the focus in the field does it.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_page.h"

namespace konnexa {
namespace {

constexpr std::size_t kRows = 100'000;

bench::Page& SharedPage() {
    static bench::Page page(kRows);
    return page;
}

// One keystroke: the field's text after it, given as the typed text's length.
void TypedKeystroke(benchmark::State& state, const std::string& typed) {
    bench::Page& page = SharedPage();
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string before = typed.substr(0, length - 1);
    const std::string after = typed.substr(0, length);
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.view->SetFilterText(before);
        benchmark::DoNotOptimize(page.view->ShownRows().size());  // the window showed them
        state.ResumeTiming();
        page.view->SetFilterText(after);
        shown = page.view->ShownRows().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kRows));
}

void BM_FilterKeystroke(benchmark::State& state) {
    TypedKeystroke(state, "93.0.1");
}
BENCHMARK(BM_FilterKeystroke)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

void BM_FilterKeystrokeNoMatch(benchmark::State& state) {
    TypedKeystroke(state, "zzzz");
}
BENCHMARK(BM_FilterKeystrokeNoMatch)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Folding every row's texts for the filter after one row of the list changed.
void BM_FilterPrepared(benchmark::State& state) {
    bench::Page& page = SharedPage();
    ReportList& list = page.monitor->List();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        list.SetSubItem(0, 0, flip ? "10.0.0.6" : "10.0.0.5");
        state.ResumeTiming();
        page.view->PrepareFilter();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_FilterPrepared)->Unit(benchmark::kMillisecond);

// The key that empties the field: every row again.
void BM_FilterCleared(benchmark::State& state) {
    bench::Page& page = SharedPage();
    for (auto _ : state) {
        state.PauseTiming();
        page.view->SetFilterText("93.0.1");
        state.ResumeTiming();
        page.view->SetFilterText("");
        benchmark::DoNotOptimize(page.view->ShownRows().size());
    }
}
BENCHMARK(BM_FilterCleared)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
