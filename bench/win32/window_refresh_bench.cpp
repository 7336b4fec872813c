// Times the whole main window's refresh (F5 on the connection page) over fake endpoint tables:
// one that changes nothing, one that adds rows and one that removes them again, each until the
// window has drawn the result and is idle again. A refresh that adds or removes rows is to cost
// about what an unchanged one does: the rows are told to the list control as one new count.
#include "window_refresh_bench.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "window_bench.h"

namespace konnexa::bench {

namespace {

using testing::Established;
using testing::Snapshot;

// Connections numbered from 0: each has a local port of its own.
std::vector<TcpEndpointRow> Connections(std::size_t count) {
    std::vector<TcpEndpointRow> rows;
    rows.reserve(count);
    for (std::size_t number = 0; number < count; ++number) {
        rows.push_back(Established(static_cast<std::uint8_t>(1 + number % 250),
                                   static_cast<std::uint16_t>(10000 + number)));
    }
    return rows;
}

}  // namespace

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void TimeWindowRefreshes(std::size_t baseRows, std::size_t changedRows, int rounds) {
    WindowBench bench;
    bench.ShowConnectionPage();
    bench.Refresh(Snapshot(Connections(baseRows)));  // the first fill, which is not timed
    std::vector<double> unchanged;
    std::vector<double> added;
    std::vector<double> removed;
    for (int round = 0; round < rounds; ++round) {
        unchanged.push_back(bench.Refresh(Snapshot(Connections(baseRows))));
        added.push_back(bench.Refresh(Snapshot(Connections(baseRows + changedRows))));
        removed.push_back(bench.Refresh(Snapshot(Connections(baseRows))));
        std::printf(
            "window refresh, round %d: unchanged %.1f ms, %zu rows added %.1f ms, %zu rows "
            "removed %.1f ms\n",
            round + 1, unchanged.back(), changedRows, added.back(), changedRows, removed.back());
        std::fflush(stdout);
    }
    const double base = Median(unchanged);
    std::printf(
        "window refresh of %zu connections (median of %d): unchanged %.1f ms; %zu rows "
        "added %.1f ms (%.2fx); %zu rows removed %.1f ms (%.2fx)\n",
        baseRows, rounds, base, changedRows, Median(added), Median(added) / base, changedRows,
        Median(removed), Median(removed) / base);
}

}  // namespace konnexa::bench
