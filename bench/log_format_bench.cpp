// What writing one refresh of 100,000 endpoints costs in each of konnexa-log's formats: the text
// block, CSV and JSON Lines, and the journal's events (a first fill of present records in JSON),
// from the connection list of the scripted endpoint source. Also a steady refresh with and
// without a journal listening, which should cost the same.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench_machine.h"
#include "fakes/fake_platform.h"
#include "log/connection_log.h"
#include "log/csv_log.h"
#include "log/endpoint_record.h"
#include "log/iso_time.h"
#include "log/json_log.h"
#include "monitor/connection_journal.h"
#include "monitor/connection_monitor.h"

namespace konnexa {
namespace {

using bench::Machine;

constexpr std::int64_t kEndpoints = 100'000;

enum Format { kText, kCsv, kJson };

void WriteBlock(benchmark::State& state) {
    Machine machine(static_cast<std::size_t>(state.range(0)));
    const auto monitor = machine.NewMonitor(false);
    monitor->UpdateConnectionList(true);
    const ReportList& list = monitor->List();
    const auto format = static_cast<Format>(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string time = LocalIsoDateTime(std::chrono::system_clock::now());
        std::string text;
        if (format == kText) {
            text = ConnectionLogBlock(list, "Verbindungs Tabelle", "24.12.2008 18:30:05");
        } else {
            text.reserve(list.Count() * 256);
            if (format == kCsv) {
                text = CsvHeader(false);
            }
            for (std::size_t row = 0; row < list.Count(); ++row) {
                const LogRecord record{*FieldsOfRow(list, row), time, 1, std::nullopt};
                if (format == kCsv) {
                    AppendCsvRecord(text, record);
                } else {
                    AppendJsonRecord(text, record);
                }
            }
        }
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes/row"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}

// The journal's first Collect (every row present) and those records as JSON Lines.
void PresentEventsAsJson(benchmark::State& state) {
    const std::string time = LocalIsoDateTime(std::chrono::system_clock::now());
    for (auto _ : state) {
        state.PauseTiming();
        Machine machine(static_cast<std::size_t>(state.range(0)));
        const auto monitor = machine.NewMonitor(false);
        ConnectionJournal journal(monitor->List());
        monitor->UpdateConnectionList(true);
        state.ResumeTiming();

        std::string text;
        for (const ConnectionEvent& event : journal.Collect(ConnectionJournal::Clock::now())) {
            AppendJsonRecord(text, LogRecord{FieldsOfEvent(event), time, 1,
                                             EventDetail{event.kind, event.oldState, 0}});
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A refresh in which nothing changed, with a journal listening (1) or none (0).
void SteadyRefresh(benchmark::State& state) {
    Machine machine(static_cast<std::size_t>(state.range(0)));
    const auto monitor = machine.NewMonitor(false);
    std::unique_ptr<ConnectionJournal> journal;
    if (state.range(1) != 0) {
        journal = std::make_unique<ConnectionJournal>(monitor->List());
    }
    monitor->UpdateConnectionList(true);
    for (auto _ : state) {
        monitor->UpdateConnectionList(false);
        if (journal) {
            benchmark::DoNotOptimize(journal->Collect(ConnectionJournal::Clock::now()).size());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteBlock)
    ->ArgNames({"endpoints", "format"})
    ->Args({kEndpoints, kText})
    ->Args({kEndpoints, kCsv})
    ->Args({kEndpoints, kJson})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PresentEventsAsJson)->Arg(kEndpoints)->Unit(benchmark::kMillisecond);
BENCHMARK(SteadyRefresh)
    ->ArgNames({"endpoints", "journal"})
    ->Args({kEndpoints, 0})
    ->Args({kEndpoints, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
