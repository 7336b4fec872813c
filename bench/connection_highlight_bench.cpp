// The steady refresh of the connection page over 100,000 connections, with change
// highlighting on and off, as the shell runs it for every window: the list brought up to date
// with 2,000 connections changing their state at each refresh, the page's figures, and what a
// window does for the rows it shows: their backgrounds asked for every cell of the page on the
// screen, and, with highlighting on, the rows whose marks changed found and drawn again. One
// step of the marks' fade is timed on its own. The window's port is a fake, so the figures are
// the shell's and the list's, without a toolkit's drawing.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians; the
// program prints the ratio of the medians at its end.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench_machine.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_seams.h"
#include "monitor/connection_monitor.h"
#include "monitor/report_list.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "shell/fake_window_port.h"
#include "shell/main_shell.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

constexpr std::size_t kConnections = 100'000;
// Every fiftieth connection changes its state at each refresh.
constexpr std::size_t kChangeEvery = 50;
// The rows of a page on the screen, the one partly shown at the bottom included.
constexpr std::size_t kRowsOnScreen = 40;
constexpr RgbColour kWhite{255, 255, 255};

// A window without a screen that does for the connection rows on the screen what a window
// does: asks their backgrounds when the list was refreshed and draws again those whose marks
// changed when the shell says the backgrounds changed.
class ScreenPort : public testing::FakeWindowPort {
public:
    void ConnectionListRefreshed() override {
        // Connections change all over the list, so the whole page on the screen is drawn.
        for (std::size_t index = 0; index < RowsOnScreen(); ++index) {
            DrawRow(List().Row(index));
        }
    }
    void ConnectionBackgroundsChanged() override {
        const ConnectionView& view = shell->ConnectionPage();
        for (std::size_t index = 0; index < RowsOnScreen(); ++index) {
            const ReportRow& row = List().Row(index);
            if (view.MarkChangedSinceDrawn(row)) {
                DrawRow(row);
                ++rowsRedrawn;
            }
        }
    }

    MainShell* shell = nullptr;
    long rowsRedrawn = 0;
    long cellsDrawn = 0;

private:
    const ReportList& List() const { return shell->Monitor().List(); }
    std::size_t RowsOnScreen() const { return std::min(kRowsOnScreen, List().Count()); }

    void DrawRow(const ReportRow& row) {
        const ConnectionView& view = shell->ConnectionPage();
        for (int column = 0; column < view.ColumnCount(); ++column) {
            benchmark::DoNotOptimize(view.CellBackground(row, column, kWhite));
            ++cellsDrawn;
        }
    }
};

// The shell over the fake seams with the connection page shown and filled; its settings go to
// a folder of its own, removed at the end.
class Window {
public:
    Window()
        : folder_(std::filesystem::temp_directory_path() /
                  ("konnexa-highlight-bench-" + std::to_string(getpid()))),
          seams_(testing::InstallFakeSeams(platform_)),
          connections_{bench::BusyTable(kConnections, kChangeEvery, false),
                       bench::BusyTable(kConnections, kChangeEvery, true)} {
        std::filesystem::create_directories(folder_);
        seams_.endpoints->PushUdp(UdpEndpointSnapshot{{}, true});
        shell_ = std::make_unique<MainShell>(
            port_, platform_, collator_,
            ShellPaths{(folder_ / "konnexa.ini").string(), folder_.string(), {}, {}, {}, {}});
        port_.shell = shell_.get();
        shell_->FormCreate(
            {{199, 108, 782, 633}, {{0, 0, 1920, 1040}}, {110, 140, 100, 140, 100, 140, 0}});
        // Names would be looked up by a resolver that never answers: numbers only.
        if (shell_->Commands().Checked(CommandId::ByName)) {
            shell_->Execute(CommandId::ByName);
        }
        seams_.endpoints->PushTcp(connections_[0]);
        shell_->Execute(CommandId::Connections);
    }
    ~Window() {
        shell_->FormDestroy({{199, 108, 782, 633}, 0, {110, 140, 100, 140, 100, 140, 60}});
        shell_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetHighlight(bool on) {
        if (shell_->ConnectionPage().HighlightChanges() != on) {
            shell_->Execute(CommandId::HighlightChanges);
        }
    }
    // The next refresh's table, with the other phase than the last.
    void QueueNextTable() {
        phase_ = !phase_;
        seams_.endpoints->PushTcp(connections_[phase_ ? 1 : 0]);
        port_.journal.clear();
    }
    void Refresh() { shell_->Execute(CommandId::Refresh); }
    void FadeStep() { shell_->FadeTimerFired(); }
    std::size_t Rows() const { return shell_->Monitor().List().Count(); }
    ScreenPort& Port() { return port_; }

private:
    std::filesystem::path folder_;
    Platform platform_;
    testing::FakeSeams seams_;
    FixedCollator collator_;
    ScreenPort port_;
    std::unique_ptr<MainShell> shell_;
    TcpEndpointSnapshot connections_[2];
    bool phase_ = false;
};

Window& SharedWindow() {
    static Window window;
    return window;
}

void SteadyRefresh(benchmark::State& state, bool highlight) {
    Window& window = SharedWindow();
    window.SetHighlight(highlight);
    window.Port().rowsRedrawn = 0;
    window.Port().cellsDrawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.QueueNextTable();
        state.ResumeTiming();
        window.Refresh();
    }
    const auto refreshes = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(window.Rows());
    state.counters["cells/refresh"] = static_cast<double>(window.Port().cellsDrawn) / refreshes;
    state.counters["marked rows redrawn/refresh"] =
        static_cast<double>(window.Port().rowsRedrawn) / refreshes;
}

void BM_RefreshHighlightOff(benchmark::State& state) {
    SteadyRefresh(state, false);
}
BENCHMARK(BM_RefreshHighlightOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshHighlightOn(benchmark::State& state) {
    SteadyRefresh(state, true);
}
BENCHMARK(BM_RefreshHighlightOn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Refreshes with highlighting on and off in turn, so that both see the machine as it is at
// that moment: on a shared machine the pairs' ratio is steadier than that of two runs.
void BM_RefreshOnOffInTurn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Window& window = SharedWindow();
    std::vector<double> on;
    std::vector<double> off;
    for (auto _ : state) {
        double pair = 0;
        for (const bool highlight : {true, false}) {
            window.SetHighlight(highlight);
            window.QueueNextTable();
            const auto start = Clock::now();
            window.Refresh();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (highlight ? on : off).push_back(seconds);
            pair += seconds;
        }
        state.SetIterationTime(pair);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["on ms"] = median(on) * 1000;
    state.counters["off ms"] = median(off) * 1000;
    state.counters["on/off"] = median(off) > 0 ? median(on) / median(off) : 0.0;
}
BENCHMARK(BM_RefreshOnOffInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// One tick of the fade timer between refreshes: the rows on the screen whose marks changed.
void BM_FadeStep(benchmark::State& state) {
    Window& window = SharedWindow();
    window.SetHighlight(true);
    window.QueueNextTable();
    window.Refresh();
    for (auto _ : state) {
        window.FadeStep();
    }
}
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMicrosecond);

// Prints the ratio of the refresh's times with highlighting on and off, in wall-clock and in
// processor time (medians where the runs were repeated); on a shared machine the processor
// time is the steadier of the two.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool median = run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) {
                continue;
            }
            Times& times = times_[name];
            if (!median && times.median) {
                continue;  // a median of repetitions wins over any one of them
            }
            times = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto off = times_.find("BM_RefreshHighlightOff");
        const auto on = times_.find("BM_RefreshHighlightOn");
        if (off != times_.end() && on != times_.end() && off->second.real > 0 &&
            off->second.cpu > 0) {
            std::printf("refresh with highlighting on / off: %.3f wall-clock, %.3f processor\n",
                        on->second.real / off->second.real, on->second.cpu / off->second.cpu);
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
        bool median = false;
    };
    std::map<std::string, Times> times_;
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    konnexa::RatioReporter reporter(isatty(STDOUT_FILENO) != 0
                                        ? benchmark::ConsoleReporter::OO_ColorTabular
                                        : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
