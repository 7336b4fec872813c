/*
 * Draws one UsageChart, which it fetches through the callback at every paint, size hint and
 * placement of bars, so the widget keeps no copy of the chart. AxisWidth and PlotArea place the
 * bars' area from the font and the axis marks' texts. BarPlaces turns each bar's height fractions
 * into rectangles within that area. paintEvent draws the title, the legend, the axis, those same
 * rectangles and as many of the periods' labels as fit without touching.
 */
#include "qt/usage_chart_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "qt/texts.h"
#include "shell/throughput_graph.h"
#include "shell/usage_page.h"
#include "texts/statistics_page.h"

namespace konnexa {
namespace {

// The bars take this share of their period's width; the rest is the gap between them.
constexpr double kBarShare = 0.7;
// The room between the widget's edges and the title, the legend and the plot, and below the
// periods' labels.
constexpr int kMargin = 4;
// The legend's colour boxes and the room between its entries.
constexpr int kLegendBox = 10;

QColor ColourOf(const RgbColour& colour) {
    return {colour.red, colour.green, colour.blue};
}

// Pixels of a height given as a fraction of the plot; bytes never vanish into nothing.
int Pixels(double fraction, int plotHeight, bool hasBytes) {
    // The fraction is clamped to 0..1 so nothing leaves the plot, then rounded; a part with bytes
    // gets at least one pixel. Example: 0.001 of a 200-pixel plot rounds to 0 and becomes 1 when
    // bytes were counted.
    const int pixels = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * plotHeight));
    return hasBytes ? std::max(pixels, 1) : pixels;
}

}  // namespace

// The callback is kept and called whenever the chart is needed, so whatever it reads must outlive
// the widget.
UsageChartWidget::UsageChartWidget(std::function<const UsageChart&()> chart, const char* name,
                                   QWidget* parent)
    : QWidget(parent), chart_(std::move(chart)) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize UsageChartWidget::minimumSizeHint() const {
    const int text = fontMetrics().height();
    // Both hints leave room for about three text lines (title, legend, periods' labels) and for
    // the bars, beside the axis's labels.
    return {AxisWidth() + 120, 3 * text + 60};
}

QSize UsageChartWidget::sizeHint() const {
    const int text = fontMetrics().height();
    return {AxisWidth() + 300, 3 * text + 140};
}

// As wide as the widest mark label plus kGraphAxisGap, so the plot moves with the chart's marks,
// and each chart measures its own.
int UsageChartWidget::AxisWidth() const {
    int widest = 0;
    for (const UsageAxisMark& mark : chart_().axis) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(FromUtf8(mark.text)));
    }
    return widest + kGraphAxisGap;
}

QRect UsageChartWidget::PlotArea() const {
    const int text = fontMetrics().height();
    // Below the title and the legend, with half a line for the top mark's label; above the
    // periods' labels. Both charts of the page so put their plots at the same height.
    const int top = kMargin + 2 * text + text / 2 + kMargin;
    const int left = AxisWidth();
    // Each size is at least 2, so even a tiny widget yields a non-empty area.
    return {left, top, std::max(2, width() - left - kMargin),
            std::max(2, height() - top - text - kMargin)};
}

std::vector<UsageChartWidget::BarPlace> UsageChartWidget::BarPlaces() const {
    const UsageChart& chart = chart_();
    std::vector<BarPlace> places;
    // With no bars there are no places; this also keeps the slot below from dividing by zero.
    if (chart.bars.empty()) {
        return places;
    }
    const QRect plot = PlotArea();
    // Each bar gets an equal slot of the plot's width and fills kBarShare of it, centred. Example:
    // 240 pixels and 24 bars give 10-pixel slots and 7-pixel bars; the offset (10 − 7) / 2 = 1.5
    // is truncated, so bar 0 starts 1 pixel into its slot.
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(chart.bars.size());
    const int barWidth = std::max(1, static_cast<int>(slot * kBarShare));
    const int base = plot.top() + plot.height();
    for (std::size_t index = 0; index < chart.bars.size(); ++index) {
        const UsageBar& bar = chart.bars[index];
        const int x = plot.left() +
                      static_cast<int>(slot * static_cast<double>(index) + (slot - barWidth) / 2);
        // The sent part stands on the base line and is capped at the plot's height.
        const int sent = std::min(Pixels(bar.sentHeight, plot.height(), bar.amount.bytesSent > 0),
                                  plot.height());
        // The received part is the rounded total less the sent part, so the stack's top sits where
        // the total rounds to. Example: sent 0.004 and received 0.5 of 100 pixels give sent 1 (it
        // has bytes), both lround(50.4) = 50, received 49. A received part with bytes still gets a
        // pixel, cut to the room left above the sent part.
        const int both = Pixels(bar.sentHeight + bar.receivedHeight, plot.height(), false);
        const int received = std::min(std::max(both - sent, bar.amount.bytesReceived > 0 ? 1 : 0),
                                      plot.height() - sent);
        BarPlace place;
        // A part without pixels keeps an empty QRect, which fillRect then draws as nothing.
        if (sent > 0) {
            place.sent = QRect(x, base - sent, barWidth, sent);
        }
        if (received > 0) {
            place.received = QRect(x, base - sent - received, barWidth, received);
        }
        places.push_back(place);
    }
    return places;
}

void UsageChartWidget::paintEvent(QPaintEvent*) {
    const UsageChart& chart = chart_();
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const int text = metrics.height();
    const QColor sentColour = ColourOf(kSentLineColour);
    const QColor receivedColour = ColourOf(kReceivedLineColour);

    // The title, and below it the legend: which colour is which direction.
    const int titleWidth = width() - 2 * kMargin;
    // Moves right as each entry is drawn: a box, 4 pixels, the caption, then kGraphLegendGap
    // before the next entry.
    int legendLeft = kMargin;
    const auto legendEntry = [&](std::string_view caption, const QColor& colour) {
        const int legendTop = kMargin + text;
        // The legend takes the second text line; each colour box is centred on that line's height.
        painter.fillRect(
            QRect(legendLeft, legendTop + (text - kLegendBox) / 2, kLegendBox, kLegendBox), colour);
        legendLeft += kLegendBox + 4;
        const QString words = FromUtf8(caption);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(legendLeft, legendTop, metrics.horizontalAdvance(words), text),
                         Qt::AlignLeft | Qt::AlignVCenter, words);
        legendLeft += metrics.horizontalAdvance(words) + kGraphLegendGap;
    };
    legendEntry(texts::kSent, sentColour);
    legendEntry(texts::kReceived, receivedColour);
    painter.setPen(palette().color(QPalette::Text));
    // The title takes the first line and, when wider than the widget, loses its middle, so its
    // start and end stay readable.
    painter.drawText(
        QRect(kMargin, kMargin, std::max(0, titleWidth), text), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(FromUtf8(chart.title), Qt::ElideMiddle, std::max(0, titleWidth)));

    const QRect plot = PlotArea();
    const int base = plot.top() + plot.height();
    const int axisWidth = AxisWidth();
    for (const UsageAxisMark& mark : chart.axis) {
        // A mark is a fraction of the plot's height, measured up from the base line and clamped
        // like the bars, so it never falls outside the plot.
        const int y =
            base - static_cast<int>(std::lround(std::clamp(mark.height, 0.0, 1.0) * plot.height()));
        painter.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DotLine));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(0, y - text / 2, axisWidth - kGraphAxisLabelInset, text),
                         Qt::AlignRight | Qt::AlignVCenter, FromUtf8(mark.text));
    }
    // Drawn after the grid, so the base line lies over a mark at height 0.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.left(), base, plot.right(), base);

    const std::vector<BarPlace> places = BarPlaces();
    for (const BarPlace& place : places) {
        painter.fillRect(place.sent, sentColour);
        painter.fillRect(place.received, receivedColour);
    }

    // The periods' labels, as many as fit without touching: every one, every second, ...
    if (chart.bars.empty()) {
        return;
    }
    int widest = 0;
    for (const UsageBar& bar : chart.bars) {
        widest = std::max(widest, metrics.horizontalAdvance(FromUtf8(bar.label)));
    }
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(chart.bars.size());
    // step is how many slots one label needs: the widest label plus 4 pixels over the slot's
    // width, rounded up, at least 1. Example: 30-pixel labels in 10-pixel slots give ceil(34 / 10)
    // = 4, so periods 0, 4, 8 and so on are labelled.
    const auto step = static_cast<std::size_t>(
        std::max(1.0, std::ceil(static_cast<double>(widest + 4) / std::max(slot, 1.0))));
    painter.setPen(palette().color(QPalette::Text));
    for (std::size_t index = 0; index < chart.bars.size(); index += step) {
        const int middle =
            plot.left() + static_cast<int>(slot * (static_cast<double>(index) + 0.5));
        // Each label is centred on the middle of its slot in a box twice as wide as the widest
        // label, so it is never clipped.
        painter.drawText(QRect(middle - widest, base + 1, 2 * widest, text), Qt::AlignCenter,
                         FromUtf8(chart.bars[index].label));
    }
}

}  // namespace konnexa
