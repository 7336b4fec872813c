/*
 * Turns throughput samples into what the statistics page draws. LayoutThroughputGraph keeps the
 * samples within the span and scales them against a round axis top from GraphScaleTop. It breaks
 * the lines at pauses in sampling and writes the current and peak rate texts. TrayToolTip adds the
 * current rates to the program's name.
 */
#include "shell/throughput_graph.h"

#include <algorithm>
#include <cmath>

#include "support/format_rate.h"
#include "texts/statistics_page.h"
#include "texts/tray.h"
#include "texts/window.h"

namespace konnexa {
namespace {

int YOf(double rate, double top, int height) {
    const double fraction = std::clamp(rate / top, 0.0, 1.0);
    // Zero lands on the bottom row, height - 1, and the top on row 0; rates above the top are held
    // at row 0. For example, half the top at height 101 gives row 50.
    return static_cast<int>(std::lround((1.0 - fraction) * (height - 1)));
}

int XOf(std::int64_t takenAt, std::int64_t now, int width) {
    // A sample taken now lands at the right edge, width - 1, and one a full kGraphSpan old lands
    // at x 0.
    const double age = static_cast<double>(now - takenAt) / static_cast<double>(kGraphSpan);
    return static_cast<int>(std::lround((1.0 - std::clamp(age, 0.0, 1.0)) * (width - 1)));
}

std::string RateLine(std::string_view caption, double current, double peak) {
    return texts::RateLine(caption, FormatRate(current), FormatRate(peak));
}

}  // namespace

double GraphScaleTop(double peakBytesPerSecond) {
    double top = 1000.0;
    if (!std::isfinite(peakBytesPerSecond)) {
        return top;
    }
    // Tries 1, 2, 5 and 10 times each decade until one reaches the peak: 3400 gives 5000 and 12000
    // gives 20000, while a peak of 1000 or less leaves 1000.
    for (double decade = 1000.0; top < peakBytesPerSecond; decade *= 10.0) {
        for (const double step : {1.0, 2.0, 5.0, 10.0}) {
            top = step * decade;
            if (top >= peakBytesPerSecond) {
                break;
            }
        }
    }
    return top;
}

ThroughputGraphLayout LayoutThroughputGraph(std::span<const ThroughputSample> samples,
                                            std::int64_t now, int width, int height) {
    ThroughputGraphLayout layout;
    // At least two pixels each way keeps width - 1 and height - 1 positive for XOf and YOf.
    width = std::max(width, 2);
    height = std::max(height, 2);
    std::vector<const ThroughputSample*> shown;
    double peakReceived = 0;
    double peakSent = 0;
    for (const ThroughputSample& sample : samples) {
        // Samples from the future or older than the span are skipped and count toward neither
        // peak.
        if (now - sample.takenAt > kGraphSpan || sample.takenAt > now) {
            continue;
        }
        shown.push_back(&sample);
        peakReceived = std::max(peakReceived, sample.receivedPerSecond);
        peakSent = std::max(peakSent, sample.sentPerSecond);
    }
    // One top serves both lines, so received and sent share a scale.
    const double top = GraphScaleTop(std::max(peakReceived, peakSent));
    layout.axis = {{0, FormatRate(top)},
                   {YOf(top / 2, top, height), FormatRate(top / 2)},
                   {height - 1, FormatRate(0)}};

    const ThroughputSample* previous = nullptr;
    for (const ThroughputSample* sample : shown) {
        // A new part starts at the first sample and after every gap longer than kGraphLineGap, in
        // both lines together, so received and sent keep matching parts.
        if (previous == nullptr || sample->takenAt - previous->takenAt > kGraphLineGap) {
            layout.received.emplace_back();
            layout.sent.emplace_back();
        }
        const int x = XOf(sample->takenAt, now, width);
        layout.received.back().push_back({x, YOf(sample->receivedPerSecond, top, height)});
        layout.sent.back().push_back({x, YOf(sample->sentPerSecond, top, height)});
        previous = sample;
    }

    // The current rates are those of a sample of the last moments; after a pause there are none.
    const bool current = previous != nullptr && now - previous->takenAt <= kGraphLineGap;
    layout.receivedText =
        RateLine(texts::kReceived, current ? previous->receivedPerSecond : 0.0, peakReceived);
    layout.sentText = RateLine(texts::kSent, current ? previous->sentPerSecond : 0.0, peakSent);
    return layout;
}

std::string TrayToolTip(const std::optional<ThroughputSample>& current) {
    std::string tip(texts::kApplicationTitle);
    // Without a current sample, the tip is just the program's name.
    if (current) {
        tip += texts::TrayRates(FormatRate(current->receivedPerSecond),
                                FormatRate(current->sentPerSecond));
    }
    return tip;
}

}  // namespace konnexa
