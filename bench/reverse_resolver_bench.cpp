// What the window thread pays for reverse lookups: starting a burst of requests (a first fill
// of a busy connection list) and taking their answers, with a lookup that answers at once so
// that only the resolver's own work is measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/getnameinfo_resolver.h"

namespace konnexa {
namespace {

int InstantLookup(std::uint32_t address, std::string& name) {
    name = "host-" + std::to_string(address) + ".example";
    return 0;
}

// Starts `requests` lookups, then waits on the notification and takes answers until all have
// arrived. Reports the time spent inside Start and inside TakeAnswers per request.
void StartAndTakeAnswers(benchmark::State& state) {
    const auto requests = static_cast<std::uint32_t>(state.range(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration inStart{};
    Clock::duration inTake{};
    std::int64_t takeCalls = 0;

    GetnameinfoResolver resolver(InstantLookup);
    for (auto _ : state) {
        const auto startBegin = Clock::now();
        for (std::uint32_t i = 0; i < requests; ++i) {
            benchmark::DoNotOptimize(resolver.Start(i + 1));
        }
        inStart += Clock::now() - startBegin;

        std::uint32_t answered = 0;
        while (answered < requests) {
            const Notification* const answers[] = {resolver.Notifier()};
            WaitForNotification(answers, std::chrono::milliseconds(1000));
            const auto takeBegin = Clock::now();
            answered += static_cast<std::uint32_t>(resolver.TakeAnswers().size());
            inTake += Clock::now() - takeBegin;
            ++takeCalls;
        }
    }

    const auto perRequest = [&](Clock::duration spent) {
        return std::chrono::duration<double, std::nano>(spent).count() /
               static_cast<double>(state.iterations() * requests);
    };
    state.counters["start_ns_per_request"] = perRequest(inStart);
    state.counters["take_ns_per_answer"] = perRequest(inTake);
    state.counters["take_calls_per_burst"] =
        static_cast<double>(takeCalls) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * requests);
}
BENCHMARK(StartAndTakeAnswers)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A burst of starts and the cancels of all of them, as when every row of a full list is
// deleted; one worker answers meanwhile.
void StartAndCancel(benchmark::State& state) {
    const auto requests = static_cast<std::uint32_t>(state.range(0));
    GetnameinfoResolver resolver(InstantLookup, 1, 1'000'000);
    std::vector<std::uint32_t> handles(requests);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < requests; ++i) {
            handles[i] = resolver.Start(i + 1);
        }
        // Deleting every row of a full list cancels every request.
        for (const auto handle : handles) {
            resolver.Cancel(handle);
        }
        benchmark::DoNotOptimize(resolver.TakeAnswers());
    }
    state.SetItemsProcessed(state.iterations() * requests);
}
BENCHMARK(StartAndCancel)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
