#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/throughput_history.h"
#include "shell/throughput_graph.h"

namespace konnexa {

struct Platform;
class WindowPort;

// The throughput graph of the statistics page and the rates of the tray icon's tooltip. The
// adapters' counters are read once a second while the window is shown, into the graph's
// history; while the window is hidden in the notification area only every few seconds, for the
// tooltip, and the graph's history pauses.
class ThroughputSampler {
public:
    // Port, platform and clock must outlive the sampler; the clock gives milliseconds of a
    // steady clock, the system's while it is empty.
    ThroughputSampler(WindowPort& port, Platform& platform,
                      const std::function<std::int64_t()>& clock);

    // Starts the sample timer at the pace of where the window is.
    void Start();
    void TimerFired();
    // The window went into the notification area (intoTray) or came back from it.
    void LeaveWindow(bool intoTray);
    // Whether the window is hidden in the notification area.
    bool InTray() const { return inTray_; }

    // The graph as the window draws it in a plot area of width × height pixels.
    ThroughputGraphLayout GraphLayout(int width, int height) const;
    // The graph's choices: all adapters together first, then each adapter by its name.
    std::vector<std::string> GraphChoices() const;
    int GraphChoice() const;
    void GraphChoiceMade(int choice);

    // The adapter the person chose, by its name as the settings keep it (empty for all of
    // them): shown whenever a reading has it, kept in the settings while it is away.
    const std::string& WantedAdapter() const { return graphWanted_; }
    void SetWantedAdapter(std::string name) { graphWanted_ = std::move(name); }

private:
    std::int64_t Now() const;
    // Finds the chosen adapter among those of the last reading.
    void FindGraphAdapter();

    WindowPort& port_;
    Platform& platform_;
    const std::function<std::int64_t()>& clock_;
    ThroughputHistory throughput_;
    // The readings while the window is hidden in the notification area, for the tooltip only.
    ThroughputHistory trayRates_;
    bool inTray_ = false;
    // The adapters of the last reading (index, name), and the one the graph shows.
    std::vector<std::pair<std::uint32_t, std::string>> graphAdapters_;
    std::optional<std::uint32_t> graphAdapter_;
    std::string graphWanted_;
};

}  // namespace konnexa
