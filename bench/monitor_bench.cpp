// How long UpdateConnectionList takes for a first fill and for a refresh in which nothing
// changed, at 1,000 to 100,000 endpoints from the scripted endpoint source, with names on (fake
// resolver and services database) and off; the ...Ipv6 runs with the same endpoints as IPv6
// ones. Also counts the heap allocations per call, and times grouping the list by process.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench_machine.h"
#include "fakes/fake_platform.h"
#include "monitor/connection_monitor.h"
#include "monitor/process_groups.h"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

// Counts every allocation of the program. Kept out of line, so that the compiler does not pair
// its own idea of operator new with the free below.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace konnexa {
namespace {

using bench::Machine;

void FirstFillOf(benchmark::State& state, bool ipv6) {
    Machine machine(static_cast<std::size_t>(state.range(0)), ipv6);
    const bool byName = state.range(1) != 0;
    std::size_t calls = 0;
    std::size_t allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto monitor = machine.NewMonitor(byName);
        const std::size_t before = allocations.load();
        state.ResumeTiming();

        monitor->UpdateConnectionList(true);

        state.PauseTiming();
        allocated += allocations.load() - before;
        ++calls;
        benchmark::DoNotOptimize(monitor->List().Count());
        monitor.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(calls) * state.range(0));
    state.counters["allocs/row"] =
        static_cast<double>(allocated) /
        static_cast<double>(calls * static_cast<std::size_t>(state.range(0)));
}

void SteadyRefreshOf(benchmark::State& state, bool ipv6) {
    Machine machine(static_cast<std::size_t>(state.range(0)), ipv6);
    auto monitor = machine.NewMonitor(state.range(1) != 0);
    monitor->UpdateConnectionList(true);
    std::size_t calls = 0;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        monitor->UpdateConnectionList(false);
        ++calls;
    }
    if (monitor->LastRefresh().added + monitor->LastRefresh().removed != 0) {
        state.SkipWithError("the steady refresh changed the list");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(calls) * state.range(0));
    state.counters["allocs/call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(calls);
}

void FirstFill(benchmark::State& state) {
    FirstFillOf(state, false);
}

void SteadyRefresh(benchmark::State& state) {
    SteadyRefreshOf(state, false);
}

void FirstFillIpv6(benchmark::State& state) {
    FirstFillOf(state, true);
}

void SteadyRefreshIpv6(benchmark::State& state) {
    SteadyRefreshOf(state, true);
}

// Grouping the list by process after a steady refresh, as the grouped view and --by-process do:
// its time beside SteadyRefresh's at the same size is what grouping adds to a refresh.
void GroupByProcessAfterRefresh(benchmark::State& state) {
    Machine machine(static_cast<std::size_t>(state.range(0)));
    auto monitor = machine.NewMonitor(state.range(1) != 0);
    monitor->UpdateConnectionList(true);
    std::size_t groups = 0;
    for (auto _ : state) {
        const std::vector<ProcessGroup> grouped = GroupByProcess(monitor->List());
        groups = grouped.size();
        benchmark::DoNotOptimize(grouped.data());
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"endpoints", "names"});
    for (const std::int64_t endpoints : {1000, 10000, 100000}) {
        for (const std::int64_t names : {1, 0}) {
            benchmark->Args({endpoints, names});
        }
    }
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(FirstFill)->Apply(Sizes);
BENCHMARK(SteadyRefresh)->Apply(Sizes);
BENCHMARK(FirstFillIpv6)->Apply(Sizes);
BENCHMARK(SteadyRefreshIpv6)->Apply(Sizes);
BENCHMARK(GroupByProcessAfterRefresh)->Apply(Sizes);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
