// The throughput graph of the statistics page and the rates in the tray icon's tooltip, from
// the adapters' byte counters read on a timer of their own.

#include "monitor/connection_monitor.h"
#include "platform/platform.h"
#include "shell/main_shell.h"
#include "shell/throughput_graph_settings.h"
#include "shell/window_usage.h"
#include "tables/table_texts.h"
#include "texts/statistics_page.h"

namespace konnexa {
namespace {

constexpr std::uint32_t kShownSamplePeriod = 1000;
// Hidden, the window needs only the tooltip's rates; a slower pace costs less.
constexpr std::uint32_t kTraySamplePeriod = 3000;

}  // namespace

void MainShell::StartSampling() {
    port_.StartSampleTimer(inTray_ ? kTraySamplePeriod : kShownSamplePeriod);
}

void MainShell::SampleTimerFired() {
    // The usage is counted on whatever page is shown, also in the notification area.
    if (usage_) {
        TellUsage(usage_->SampleTick(WallTime()));
    }
    std::vector<MibIfRow> adapters;
    const std::int64_t now = sampleClock ? sampleClock() : SteadyMilliseconds();
    // A failed read is no error to show: the sampler runs unseen. The next good reading starts
    // afresh rather than spanning the gap.
    if (platform_.tables->GetIfTable(adapters) != 0) {
        throughput_.Pause();
        trayRates_.Pause();
        return;
    }
    if (inTray_) {
        trayRates_.Take(adapters, now);
        port_.SetTrayToolTip(TrayToolTip(trayRates_.Current()));
        return;
    }
    throughput_.Take(adapters, now);

    graphAdapters_.clear();
    for (const MibIfRow& row : adapters) {
        graphAdapters_.emplace_back(row.dwIndex, AdapterDescription(row));
    }
    FindGraphAdapter();
    port_.ThroughputChanged();
}

void MainShell::FindGraphAdapter() {
    const auto named = [this](const std::pair<std::uint32_t, std::string>& adapter) {
        return AdapterNameAsKept(adapter.second) == graphWanted_;
    };
    // The adapter shown so far stays while it is there: of two of one name the one chosen, and
    // one without a name, which only its number finds.
    for (const auto& adapter : graphAdapters_) {
        if (graphAdapter_ && adapter.first == *graphAdapter_ && named(adapter)) {
            return;
        }
    }
    // Else the first of the chosen name; while none is there, the graph shows all adapters.
    graphAdapter_.reset();
    if (graphWanted_.empty()) {
        return;
    }
    for (const auto& adapter : graphAdapters_) {
        if (named(adapter)) {
            graphAdapter_ = adapter.first;
            return;
        }
    }
}

ThroughputGraphLayout MainShell::GraphLayout(int width, int height) const {
    const std::int64_t now = sampleClock ? sampleClock() : SteadyMilliseconds();
    const ThroughputRing* ring = &throughput_.Total();
    if (graphAdapter_) {
        if (const ThroughputRing* adapter = throughput_.Adapter(*graphAdapter_)) {
            ring = adapter;
        }
    }
    const std::vector<ThroughputSample> samples = ring->Samples();
    return LayoutThroughputGraph(samples, now, width, height);
}

std::vector<std::string> MainShell::GraphChoices() const {
    std::vector<std::string> choices{std::string(texts::kAllAdapters)};
    for (const auto& [index, name] : graphAdapters_) {
        choices.push_back(name);
    }
    return choices;
}

int MainShell::GraphChoice() const {
    if (graphAdapter_) {
        for (std::size_t i = 0; i < graphAdapters_.size(); ++i) {
            if (graphAdapters_[i].first == *graphAdapter_) {
                return static_cast<int>(i) + 1;
            }
        }
    }
    return 0;
}

void MainShell::GraphChoiceMade(int choice) {
    if (choice > 0 && static_cast<std::size_t>(choice) <= graphAdapters_.size()) {
        const auto& [index, name] = graphAdapters_[static_cast<std::size_t>(choice) - 1];
        graphAdapter_ = index;
        graphWanted_ = AdapterNameAsKept(name);
    } else {
        graphAdapter_.reset();
        graphWanted_.clear();
    }
    port_.ThroughputChanged();
}

}  // namespace konnexa
