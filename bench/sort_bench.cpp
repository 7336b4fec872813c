// Sorting the connection list by a column, as a click on its header does, with 100,000 rows.
// Each row's padded key and collation key are made once per sort; a sort that makes them in
// every comparison is measured beside it for reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/list_compare.h"
#include "monitor/report_list.h"
#include "support/fixed_collator.h"
#ifdef KONNEXA_HAVE_QT_COLLATOR
#include "qt/qt_collator.h"
#endif

namespace konnexa {
namespace {

constexpr std::size_t kRows = 100'000;

std::string Address(std::mt19937& random) {
    std::uniform_int_distribution<int> octet(0, 255);
    return std::to_string(octet(random)) + '.' + std::to_string(octet(random)) + '.' +
           std::to_string(octet(random)) + '.' + std::to_string(octet(random));
}

std::string Port(std::mt19937& random) {
    static const char* const kServices[] = {"http", "https", "ssh", "domain", "ipp", "imaps"};
    std::uniform_int_distribution<int> port(1, 65535);
    std::uniform_int_distribution<int> pick(0, 9);
    const int choice = pick(random);
    return choice < 6 ? kServices[choice] : std::to_string(port(random));
}

// The seven columns of the connection page.
ReportList ConnectionColumns() {
    return ReportList(ConnectionListColumns());
}

// Rows like the connection page's, in an order that is not sorted by any column.
void Fill(ReportList& list) {
    static const char* const kStates[] = {"HERGESTELLT",       "ABHÖREN",      "WARTEND",
                                          "SCHLIESSEN_WARTEN", "SYN_gesendet", "FIN_WARTEN2"};
    static const char* const kPrograms[] = {"/usr/bin/firefox-esr", "/usr/sbin/sshd",
                                            "/usr/lib/chromium/chromium", "/usr/bin/python3.11"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, 999);
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::size_t row = list.Append();
        const bool udp = pick(random) < 200;
        char caption[32];
        std::snprintf(caption, sizeof caption, "%s %6d", udp ? "UDP" : "TCP", pick(random));
        list.SetCaption(row, pick(random) < 500 ? std::string(udp ? "UDP" : "TCP") : caption);
        list.SetSubItem(row, 0, Address(random));
        list.SetSubItem(row, 1, Port(random));
        list.SetSubItem(row, 2, udp ? "*:*" : Address(random));
        list.SetSubItem(row, 3, udp ? "" : Port(random));
        list.SetSubItem(row, 4, udp ? "" : kStates[pick(random) % 6]);
        char process[96];
        std::snprintf(process, sizeof process, "%5d %s", pick(random) * 37,
                      kPrograms[pick(random) % 4]);
        list.SetSubItem(row, 5, process);
    }
}

// Puts the list into a fresh random order, outside the measured time.
void Shuffle(ReportList& list, std::mt19937& random) {
    std::vector<std::size_t> order(list.Count());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), random);
    list.ApplyOrder(order);
}

// The sort as it was before keys were made once: both keys again in every comparison.
void SortPerComparison(ReportList& list, int data, bool descending, const Collator& collator) {
    std::vector<std::size_t> order(list.Count());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ListViewCompare(list.Row(a), list.Row(b), data, descending, collator) < 0;
    });
    list.ApplyOrder(order);
}

using SortFunction = void (*)(ReportList&, int, bool, const Collator&);

// Sorts a freshly shuffled list by the column of the argument, the direction turning each time.
template <typename CollatorType>
void MeasureSorts(benchmark::State& state, SortFunction sort) {
    const int data = static_cast<int>(state.range(0)) - 1;
    ReportList list = ConnectionColumns();
    Fill(list);
    const CollatorType collator;
    std::mt19937 random(7);
    bool descending = false;
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(list, random);
        descending = !descending;
        state.ResumeTiming();
        sort(list, data, descending, collator);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}

template <typename CollatorType>
void BM_SortByColumn(benchmark::State& state) {
    MeasureSorts<CollatorType>(state, SortReportList);
}

template <typename CollatorType>
void BM_SortPerComparison(benchmark::State& state) {
    MeasureSorts<CollatorType>(state, SortPerComparison);
}

// Columns: 0 protocol (captions), 2 local port, 3 remote address, 5 status, 6 process.
BENCHMARK(BM_SortByColumn<FixedCollator>)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPerComparison<FixedCollator>)->Arg(3)->Unit(benchmark::kMillisecond);
#ifdef KONNEXA_HAVE_QT_COLLATOR
BENCHMARK(BM_SortByColumn<QtCollator>)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPerComparison<QtCollator>)->Arg(3)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
