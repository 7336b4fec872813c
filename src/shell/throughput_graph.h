#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/throughput_history.h"
#include "shell/rgb_colour.h"

namespace konnexa {

// The throughput graph of the statistics page as the windows draw it: two lines (received,
// sent) over the last five minutes in a plot area of the given size, the rate axis with its
// labels, and the current and peak rates as text. Pixel coordinates start at the plot area's
// top left corner; y grows downwards.
struct GraphPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

// A line broken where sampling paused: each part is drawn as one polyline.
using GraphLine = std::vector<std::vector<GraphPoint>>;

struct GraphAxisMark {
    int y = 0;
    std::string text;  // "2 MB/s"
};

inline constexpr RgbColour kReceivedLineColour{0, 102, 204};
inline constexpr RgbColour kSentLineColour{214, 96, 0};

// The graph's room, in pixels at 96 dpi: between the choice of adapter and the rates and between
// the rates; the rate axis is as wide as its widest label and a gap, and its labels end a little
// before the plot.
inline constexpr int kGraphLegendGap = 12;
inline constexpr std::string_view kGraphWidestAxisLabel = "500 MB/s";
inline constexpr int kGraphAxisGap = 8;
inline constexpr int kGraphAxisLabelInset = 6;

struct ThroughputGraphLayout {
    GraphLine received;
    GraphLine sent;
    // The top of the scale, the middle and zero, top first.
    std::vector<GraphAxisMark> axis;
    std::string receivedText;  // "Empfangen: 1,2 MB/s, Spitze 3,4 MB/s"
    std::string sentText;
};

// The span of time the graph shows, in milliseconds.
inline constexpr std::int64_t kGraphSpan = 300'000;
// Samples further apart than this are not joined by the line.
inline constexpr std::int64_t kGraphLineGap = 2'500;

// The top of the rate axis for a peak: the next step of 1, 2 or 5 times a power of ten at or
// above it, at least 1 kB/s, so that an idle line lies flat at the bottom.
double GraphScaleTop(double peakBytesPerSecond);

// Lays the samples (oldest first) out in a plot area of width × height pixels, seen at now
// (the clock of the samples). Samples older than the span are left out.
ThroughputGraphLayout LayoutThroughputGraph(std::span<const ThroughputSample> samples,
                                            std::int64_t now, int width, int height);

// The tooltip of the tray icon: the program's name and, once there are current rates, both
// rates ("Konnexa – empfangen 1,2 MB/s, gesendet 80 kB/s").
std::string TrayToolTip(const std::optional<ThroughputSample>& current);

}  // namespace konnexa
