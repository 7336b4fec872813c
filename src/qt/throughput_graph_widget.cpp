/*
 * Shows the shell's throughput graph as a row of controls above a plot: a combo box of the shell's
 * adapter choices, two labels coloured like the received and sent lines, and a plot widget that
 * paints what the shell lays out. The shell does the arithmetic; the widgets only ask it for the
 * choices, the current choice and a layout in pixels, and draw that. Changed runs once from the
 * constructor and again whenever the shell's graph changes. It refills the box only when the list
 * differs, sets the texts and asks the plot to repaint. A choice the user makes goes straight to
 * the shell's GraphChoiceMade.
 */
#include "qt/throughput_graph_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "qt/texts.h"
#include "shell/main_shell.h"

namespace konnexa {
namespace {

// Turns the shell's colour into Qt's; the labels and the lines' pens both take their colours from
// here.
QColor ColourOf(const RgbColour& colour) {
    return {colour.red, colour.green, colour.blue};
}

// A label in a line's colour, so that the texts name the lines.
QLabel* RateLabel(QWidget* parent, const RgbColour& colour, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // A QLabel draws its text with the palette's WindowText role, so setting only that role
    // colours the text and leaves the background as it was.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColourOf(colour));
    label->setPalette(palette);
    return label;
}

}  // namespace

// The plot: the rate axis's labels on the left, the lines in the rest.
class ThroughputGraphWidget::Plot : public QWidget {
public:
    Plot(MainShell& shell, QWidget* parent) : QWidget(parent), shell_(shell) {
        setObjectName(QStringLiteral("ThroughputPlot"));
        setMinimumHeight(60);
        // The promise of an opaque paint holds because paintEvent first fills the whole rect with
        // the base colour; Qt then skips erasing the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const QFontMetrics metrics = fontMetrics();
        const int textHeight = metrics.height();
        // Room for the widest label the scale can have, so the plot does not jump as it grows.
        const int axisWidth =
            metrics.horizontalAdvance(FromUtf8(kGraphWidestAxisLabel)) + kGraphAxisGap;
        // The plot starts right of the axis labels and half a text line down, so the top mark's
        // label, centred on its line, is not cut off. Both sizes are at least 2, so the shell is
        // never asked to lay out an empty area, and 4 pixels stay free on the right.
        const QRect plot(axisWidth, textHeight / 2, std::max(2, width() - axisWidth - 4),
                         std::max(2, height() - textHeight));
        // The shell places marks and points within exactly this size, counted from the plot's
        // top-left corner, so each one below is offset by plot.left() and plot.top().
        const ThroughputGraphLayout layout = shell_.GraphLayout(plot.width(), plot.height());

        painter.setPen(palette().color(QPalette::Mid));
        // Shrunk by one pixel because drawRect's outline reaches one pixel beyond the rect's width
        // and height, which would put the frame's right and bottom edges outside the plot.
        painter.drawRect(plot.adjusted(0, 0, -1, -1));
        for (const GraphAxisMark& mark : layout.axis) {
            const int y = plot.top() + mark.y;
            painter.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DotLine));
            painter.drawLine(plot.left(), y, plot.right(), y);
            painter.setPen(palette().color(QPalette::Text));
            // Each label is right-aligned, ending kGraphAxisLabelInset short of the plot, and
            // centred vertically on its grid line.
            painter.drawText(
                QRect(0, y - textHeight / 2, axisWidth - kGraphAxisLabelInset, textHeight),
                Qt::AlignRight | Qt::AlignVCenter, FromUtf8(mark.text));
        }

        painter.setRenderHint(QPainter::Antialiasing);
        // A line comes in parts, each a run of points drawn as one polyline. A polyline needs two
        // points, so a part of one point is drawn as a dot instead.
        const auto drawLine = [&](const GraphLine& line, const RgbColour& colour) {
            painter.setPen(QPen(ColourOf(colour), 1.5));
            for (const auto& part : line) {
                QPolygon polygon;
                for (const GraphPoint& point : part) {
                    polygon << QPoint(plot.left() + point.x, plot.top() + point.y);
                }
                if (polygon.size() == 1) {
                    painter.drawPoint(polygon.first());
                } else {
                    painter.drawPolyline(polygon);
                }
            }
        };
        // Received is drawn first, so where the two lines cross, the sent line lies on top.
        drawLine(layout.received, kReceivedLineColour);
        drawLine(layout.sent, kSentLineColour);
    }

private:
    MainShell& shell_;
};

ThroughputGraphWidget::ThroughputGraphWidget(MainShell& shell, QWidget* parent)
    : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("ThroughputGraph"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);

    auto* top = new QHBoxLayout();
    choices_ = new QComboBox(this);
    choices_->setObjectName(QStringLiteral("ThroughputChoices"));
    choices_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    received_ = RateLabel(this, kReceivedLineColour, "ThroughputReceived");
    sent_ = RateLabel(this, kSentLineColour, "ThroughputSent");
    top->addWidget(choices_);
    top->addSpacing(kGraphLegendGap);
    top->addWidget(received_);
    top->addSpacing(kGraphLegendGap);
    top->addWidget(sent_);
    top->addStretch(1);
    column->addLayout(top);

    plot_ = new Plot(shell_, this);
    column->addWidget(plot_, 1);

    // activated is emitted only for a choice the user makes, not when Changed sets the index, so
    // showing the shell's choice does not send it back to the shell.
    connect(choices_, &QComboBox::activated, this,
            [this](int index) { shell_.GraphChoiceMade(index); });
    // Fills the choices and texts before the widget is shown; isVisible is still false then, so no
    // repaint is asked for.
    Changed();
}

void ThroughputGraphWidget::Changed() {
    const std::vector<std::string> choices = shell_.GraphChoices();
    // The box is emptied and refilled only when the list itself differs. The blocker keeps the
    // box's signals quiet while that happens.
    if (choices != shownChoices_) {
        const QSignalBlocker blocker(choices_);
        choices_->clear();
        for (const std::string& choice : choices) {
            choices_->addItem(FromUtf8(choice));
        }
        shownChoices_ = choices;
    }
    // Set every time, since the shell's choice can change while the list stays the same.
    choices_->setCurrentIndex(shell_.GraphChoice());
    // The texts are the layout's; its size does not change them.
    const ThroughputGraphLayout layout = shell_.GraphLayout(2, 2);
    received_->setText(FromUtf8(layout.receivedText));
    sent_->setText(FromUtf8(layout.sentText));
    // A hidden plot is not asked to repaint; Qt paints it anyway when it is next shown.
    if (isVisible()) {
        plot_->update();
    }
}

}  // namespace konnexa
