// The usage store on a real file: a minute's write of 1,000 programs in one transaction, to an
// hour that holds them and to a new hour (the target is under 10 ms), and the size on disk of a
// year of 100 programs (hourly rows for the last 60 days, days before; the target is at most 10
// MB), both printed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "usage/usage_store.h"

namespace {

using namespace konnexa;

constexpr UsageMoment kNow = 1797422400;  // 2026-12-16 12:00 UTC

std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("konnexa-usage-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// A path as long as real ones are, different for each program.
std::string ProgramPath(int index) {
    return "/usr/lib/program-" + std::to_string(index) + "/bin/program-" + std::to_string(index);
}

std::uint64_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// A minute of 1,000 busy programs written to a store of their own, either into the hour that
// already holds them (every minute but the first of an hour) or each time into a new hour (the
// first minute of an hour).
void MinuteWrites(benchmark::State& state, bool newHour) {
    const auto folder = BenchFolder();
    UsageStoreOptions options;
    options.path = (folder / "verbrauch.sqlite").string();
    UsageStore store(options);
    UsageMoment hour = LocalHourStart(kNow);
    std::vector<UsageBucket> buckets;
    for (int i = 0; i < state.range(0); ++i) {
        buckets.push_back({ProgramPath(i), hour, 123456u + i, 7654321u + i});
    }
    // The programs are known before the first measured write.
    bool written = store.Write(buckets, hour);
    for (auto _ : state) {
        if (!written) {
            break;
        }
        if (newHour) {
            hour += 3600;
            for (UsageBucket& bucket : buckets) {
                bucket.hourStart = hour;
            }
        }
        written = store.Write(buckets, hour);
    }
    if (!written) {
        state.SkipWithError(store.Message().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}

void BM_MinuteWrite(benchmark::State& state) {
    MinuteWrites(state, false);
}

void BM_MinuteWriteNewHour(benchmark::State& state) {
    MinuteWrites(state, true);
}

// A year of 100 programs written hour by hour as the window would, each program busy every hour;
// hours older than 60 days become days as the year goes by. Prints the file's size.
void BM_YearOnDisk(benchmark::State& state) {
    const int programs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto folder = BenchFolder();
        UsageStoreOptions options;
        options.path = (folder / "verbrauch.sqlite").string();
        {
            UsageStore store(options);
            std::vector<UsageBucket> buckets(static_cast<std::size_t>(programs));
            for (UsageMoment hour = LocalHourStart(kNow - 365 * 86400); hour <= kNow;
                 hour += 3600) {
                for (int i = 0; i < programs; ++i) {
                    // Byte counts of gigabytes an hour: the widest numbers the rows hold.
                    buckets[static_cast<std::size_t>(i)] = {
                        ProgramPath(i), hour,
                        1'000'000'000u + static_cast<std::uint64_t>(hour % 977),
                        3'000'000'000u + static_cast<std::uint64_t>(i)};
                }
                if (!store.Write(buckets, hour)) {
                    state.SkipWithError(store.Message().c_str());
                    break;
                }
            }
        }
        // Closing the last connection writes the log back into the file and removes it.
        const std::uint64_t bytes =
            FileSize(folder / "verbrauch.sqlite") + FileSize(folder / "verbrauch.sqlite-wal");
        state.counters["bytes_on_disk"] = static_cast<double>(bytes);
        std::printf("A year of %d programs: %.2f MB on disk (target: at most 10 MB)\n", programs,
                    static_cast<double>(bytes) / 1e6);
        std::filesystem::remove_all(folder);
    }
}

}  // namespace

BENCHMARK(BM_MinuteWrite)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteWriteNewHour)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOnDisk)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
