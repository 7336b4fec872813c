#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

namespace konnexa {

struct UsageChart;

// A bar chart of the page "Verbrauch": its title and the colours' legend above, the byte axis's
// marks on the left, one bar per period with its sent part below and its received part on top,
// and the periods' labels below. It draws the chart the page's model holds at each paint.
class UsageChartWidget : public QWidget {
public:
    UsageChartWidget(std::function<const UsageChart&()> chart, const char* name, QWidget* parent);

    // Where a bar's parts stand at the widget's present size; a part without bytes is empty, a
    // part with bytes is at least a pixel high.
    struct BarPlace {
        QRect sent;
        QRect received;
    };
    std::vector<BarPlace> BarPlaces() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The area of the bars: below the title, right of the axis's labels, above the periods'.
    QRect PlotArea() const;
    int AxisWidth() const;

    std::function<const UsageChart&()> chart_;
};

}  // namespace konnexa
