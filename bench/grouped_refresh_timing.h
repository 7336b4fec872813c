#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "monitor/connection_monitor.h"
#include "shell/connection_view.h"

namespace konnexa::bench {

// Runs the benchmark's iterations, each a refresh and the grouped lines built after it, as a
// window grouped by process does it. The two are timed apart, so that the counter "grouped"
// (their sum over the refresh alone) compares them within the same iterations, whatever else
// the machine is doing; "refresh_ms" and "lines_ms" give each.
inline void TimeGroupedRefreshes(benchmark::State& state, ConnectionMonitor& monitor,
                                 ConnectionView& view) {
    using Clock = std::chrono::steady_clock;
    const auto milliseconds = [](Clock::duration duration) {
        return std::chrono::duration<double, std::milli>(duration).count();
    };
    double refreshing = 0;
    double grouping = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        monitor.UpdateConnectionList(false);
        const auto refreshed = Clock::now();
        view.BuildLines();
        benchmark::DoNotOptimize(view.Lines().Count());
        refreshing += milliseconds(refreshed - start);
        grouping += milliseconds(Clock::now() - refreshed);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["refresh_ms"] = refreshing / iterations;
    state.counters["lines_ms"] = grouping / iterations;
    state.counters["grouped"] = (refreshing + grouping) / refreshing;
}

}  // namespace konnexa::bench
