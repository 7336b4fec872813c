/*
 * Checks the usage page, which lists bytes per program, against fake TCP connections of three
 * processes. UsageWindow builds the form over a fake process source, replaces the shell's wall
 * clock and the monitor's clock with its own now, and moves now one second on each Refresh. Every
 * Refresh pushes one TCP snapshot and runs the connections command, so rates come from the counter
 * differences between two refreshes. The tests read the table's text, sort marks (header
 * decoration) and status hints, and read the shell's UsagePage model to check sorting, the chosen
 * program and the hourly and daily charts.
 */
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "monitor/connection_monitor.h"
#include "qt/usage_chart_widget.h"
#include "shell/throughput_graph.h"
#include "shell/usage_page.h"

namespace konnexa {
namespace {

using testing::FormHarness;

// Process ids that the fake process source maps to curl, wget and apt.
constexpr std::uint32_t kCurl = 900;
constexpr std::uint32_t kWget = 901;
constexpr std::uint32_t kApt = 902;
constexpr std::int64_t kStart = 1797422400;  // 2026-12-16 12:00 UTC

// socketId is the local port, so one port names the same socket across refreshes. The byte counts
// are cumulative totals, and trafficKnown marks them as valid.
TcpEndpointRow Connection(std::uint32_t pid, std::uint16_t localPort, std::uint64_t sent,
                          std::uint64_t received) {
    TcpEndpointRow row = testing::Established(1, localPort);
    row.dwOwningPid = pid;
    row.socketId = localPort;
    row.trafficKnown = true;
    row.bytesSent = sent;
    row.bytesReceived = received;
    return row;
}

QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// Turns the page's colour constant into a QColor to compare with grabbed pixels.
QColor ColourOf(const RgbColour& colour) {
    return {colour.red, colour.green, colour.blue};
}

// One row's display texts, left to right.
QStringList Row(const QTableView& view, int row) {
    QStringList cells;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        cells << view.model()->index(row, column).data().toString();
    }
    return cells;
}

// Column 0 holds the program path.
QStringList ProgramColumn(const QTableView& view) {
    QStringList programs;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        programs << view.model()->index(row, 0).data().toString();
    }
    return programs;
}

// The columns whose header shows a sort mark.
std::vector<int> MarkedColumns(const QTableView& view) {
    // A sort mark is any non-null decoration on a header section, so an unsorted header must
    // return a null QVariant there.
    std::vector<int> marked;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        if (!view.model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).isNull()) {
            marked.push_back(column);
        }
    }
    return marked;
}

// Clicks the middle of the section in the header's viewport. sectionViewportPosition already
// accounts for horizontal scrolling.
void ClickHeader(QTableView& view, int column) {
    QHeaderView& header = *view.horizontalHeader();
    const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                    header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
}

// Clicks the centre of the row's first cell. With Qt::ControlModifier, a selected row is
// deselected.
void ClickRow(QTableView& view, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cell = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, cell.center());
}

// A window over fake connections of three programs, with the shell's clocks its own.
class UsageWindow {
public:
    // The harness keeps usage, so byte totals build up across refreshes within this window.
    UsageWindow() {
        auto& processes = static_cast<testing::FakeProcessSource&>(*harness.platform.processes);
        processes.Add(kCurl, {"curl", "/usr/bin/curl"});
        processes.Add(kWget, {"wget", "/usr/bin/wget"});
        processes.Add(kApt, {"apt", "/usr/bin/apt"});
        harness.keepUsage = true;
        form = &harness.Create();
        // The window's designed size, set before showing so the layout starts from it.
        form->resize(782, 633);
        form->show();
        // Both clocks read now, one in seconds and one in milliseconds. The lambdas capture this,
        // so the window must stay where it was built.
        Parts(*form).Shell().wallClock = [this] {
            return std::chrono::system_clock::from_time_t(static_cast<std::time_t>(now));
        };
        Parts(*form).Monitor().clock = [this] { return now * 1000; };
    }

    // A refresh of the connection list with these connections, a second after the last.
    void Refresh(std::vector<TcpEndpointRow> rows) {
        // An empty IPv6 snapshot goes with each one, so only the given TCP rows count.
        harness.endpoints->PushTcp(TcpEndpointSnapshot{std::move(rows), true});
        harness.endpoints->PushTcp6(Tcp6EndpointSnapshot{{}, true});
        // The clock moves before the command runs, so each refresh is exactly one second after the
        // last.
        ++now;
        QVERIFY(Parts(*form).Execute(Parts(*form).Command(CommandId::Connections)));
    }

    // curl sends 20 kB and receives 5 kB, wget sends 1 kB and receives 100 kB, in a second.
    void CurlAndWgetMoveBytes() {
        // The first refresh sets each socket's baseline at zero; the second gives one second of
        // traffic.
        Refresh({Connection(kCurl, 5000, 0, 0), Connection(kWget, 5001, 0, 0)});
        Refresh({Connection(kCurl, 5000, 20'000, 5'000), Connection(kWget, 5001, 1'000, 100'000)});
    }

    // Declared before form, so the harness exists before Create() is called in the constructor.
    FormHarness harness;
    TMainForm* form = nullptr;
    std::int64_t now = kStart;
};

class UsagePageTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the table's captions and rows, the sort mark, status hints and the drawn bars of both
    // charts.
    void thePageShowsTheModelsRowsSortMarksHintsAndBars() {
        UsageWindow window;
        window.CurlAndWgetMoveBytes();
        auto parts = Parts(*window.form);

        // The person picks the page's tab, after the options page.
        QCOMPARE(parts.PageControl1->tabText(PageUsage), QStringLiteral("Verbrauch"));
        QCOMPARE(parts.PageControl1->widget(PageUsage), parts.TabSheetUsage);
        parts.PageControl1->setCurrentIndex(PageUsage);
        QCOMPARE(parts.CurrentPage, PageUsage);

        const QTableView& table = *parts.lvUsage;
        QStringList captions;
        for (int column = 0; column < table.model()->columnCount(); ++column) {
            captions << table.model()->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(captions, (Texts({"Programm", "Jetzt gesendet", "Jetzt empfangen", "Heute",
                                   "Diese Woche", "Dieser Monat"})));
        // At first by this month's bytes, most first.
        QCOMPARE(table.model()->rowCount(), 2);
        // wget's month total is 1,000 + 100,000 = 101,000 bytes, shown as 101 kB, and curl's is 25
        // kB, so wget comes first. The expected texts have one decimal for 1 and 5 kB/s but none
        // for 20 and 100.
        QCOMPARE(Row(table, 0),
                 (Texts({"/usr/bin/wget", "1,0 kB/s", "100 kB/s", "101 kB", "101 kB", "101 kB"})));
        QCOMPARE(Row(table, 1),
                 (Texts({"/usr/bin/curl", "20 kB/s", "5,0 kB/s", "25 kB", "25 kB", "25 kB"})));
        // Only the month column has a mark.
        QCOMPARE(MarkedColumns(table), std::vector<int>{5});
        // No row is chosen, so the charts cover all programs.
        QVERIFY(table.selectionModel()->selectedRows().isEmpty());
        // A path the column cuts short is whole in the status bar's hint.
        QCOMPARE(table.model()->index(0, 0).data(Qt::StatusTipRole).toString(),
                 QStringLiteral("/usr/bin/wget"));

        // The hints: UDP has no numbers.
        QCOMPARE(parts.UsageHints->text(),
                 QStringLiteral("Gezählt wird TCP. UDP-Verkehr zeigt keine Zahl: Das System führt "
                                "für UDP keine Bytezähler."));

        // The charts of all programs: the current hour and today hold every byte, sent below
        // in the sent colour, received on top in the received colour; the other bars are empty.
        const UsagePage& model = parts.Shell().UsagePageModel();
        // Each widget is compared with the chart in the model that it draws.
        for (UsageChartWidget* chart : {parts.HoursChart, parts.DaysChart}) {
            const UsageChart& shown =
                chart == parts.HoursChart ? model.HoursChart() : model.DaysChart();
            QVERIFY(chart->isVisible());
            const std::vector<UsageChartWidget::BarPlace> places = chart->BarPlaces();
            QCOMPARE(places.size(), shown.bars.size());
            int filled = 0;
            const QImage image = chart->grab().toImage();
            // The grabbed image is in device pixels, so logical points are scaled before pixels
            // are read.
            const qreal scale = image.devicePixelRatio();
            for (std::size_t index = 0; index < places.size(); ++index) {
                const UsageChartWidget::BarPlace& place = places[index];
                // A bar with nothing sent must have no rectangles at all.
                if (shown.bars[index].amount.bytesSent == 0) {
                    QVERIFY(place.sent.isEmpty());
                    QVERIFY(place.received.isEmpty());
                    continue;
                }
                ++filled;
                // All programs together: 20,000 + 1,000 sent and 5,000 + 100,000 received.
                QCOMPARE(shown.bars[index].amount, (UsageAmount{21'000, 105'000}));
                QVERIFY(!place.sent.isEmpty());
                // Received is five times sent, so its rectangle must be more than four times as
                // tall, which allows for rounding.
                QVERIFY(place.received.height() > 4 * place.sent.height());
                // The sent part starts on the pixel row just below the received part, so the two
                // stack with no gap.
                QCOMPARE(place.sent.top(), place.received.bottom() + 1);
                QCOMPARE(image.pixelColor((place.sent.center() * scale)),
                         ColourOf(kSentLineColour));
                QCOMPARE(image.pixelColor((place.received.center() * scale)),
                         ColourOf(kReceivedLineColour));
            }
            // All traffic falls within the same hour and the same day, so exactly one bar in each
            // chart is filled.
            QCOMPARE(filled, 1);
        }
        // One bar per hour of the day.
        QVERIFY(parts.HoursChart->BarPlaces().size() == 24);
    }

    // Header clicks reach the shell's model, which sorts the rows and places the mark.
    void aHeaderClickSortsThroughTheShell() {
        UsageWindow window;
        window.CurlAndWgetMoveBytes();
        auto parts = Parts(*window.form);
        parts.PageControl1->setCurrentIndex(PageUsage);
        QTableView& table = *parts.lvUsage;

        // A first click on the program column sorts it A to Z.
        ClickHeader(table, 0);
        QCOMPARE(parts.Shell().UsagePageModel().SortColumn(), UsageColumn::Program);
        QCOMPARE(ProgramColumn(table), (Texts({"/usr/bin/curl", "/usr/bin/wget"})));
        QCOMPARE(MarkedColumns(table), std::vector<int>{0});
        // Kept to show that the mark changes when the direction flips.
        const QVariant ascending = table.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole);

        ClickHeader(table, 0);
        QVERIFY(parts.Shell().UsagePageModel().SortDescending());
        QCOMPARE(ProgramColumn(table), (Texts({"/usr/bin/wget", "/usr/bin/curl"})));
        QVERIFY(table.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole) != ascending);

        // The figures most first: curl sends more now.
        ClickHeader(table, 1);
        QCOMPARE(parts.Shell().UsagePageModel().SortColumn(), UsageColumn::SentRate);
        QCOMPARE(ProgramColumn(table), (Texts({"/usr/bin/curl", "/usr/bin/wget"})));
        QCOMPARE(MarkedColumns(table), std::vector<int>{1});
        QVERIFY(window.harness.errors.isEmpty());
    }

    // Clicking a row makes that row's program the chosen one, and the charts then count only that
    // program. The choice stays on the program, not on the row number.
    void aChosenRowReachesTheShellAndFollowsItsProgram() {
        UsageWindow window;
        window.CurlAndWgetMoveBytes();
        auto parts = Parts(*window.form);
        parts.PageControl1->setCurrentIndex(PageUsage);
        QTableView& table = *parts.lvUsage;
        // Sorted by program, row 0 is curl and row 1 is wget.
        ClickHeader(table, 0);  // by program: curl, wget
        const UsagePage& model = parts.Shell().UsagePageModel();

        ClickRow(table, 0);
        QCOMPARE(model.ChosenProgram(), std::optional<std::string>("/usr/bin/curl"));
        QCOMPARE(model.HoursChart().title, std::string("Heute je Stunde: /usr/bin/curl"));
        // The charts show curl's bytes alone.
        UsageAmount hours;
        for (const UsageBar& bar : model.HoursChart().bars) {
            hours.bytesSent += bar.amount.bytesSent;
            hours.bytesReceived += bar.amount.bytesReceived;
        }
        // Only curl's traffic: 20,000 sent and 5,000 received.
        QCOMPARE(hours, (UsageAmount{20'000, 5'000}));

        ClickRow(table, 1);
        QCOMPARE(model.ChosenProgram(), std::optional<std::string>("/usr/bin/wget"));
        QCOMPARE(table.selectionModel()->selectedRows().size(), 1);

        // A program that sorts before wget comes: the selection stays on wget's row, and the
        // refresh does not choose another program.
        window.Refresh({Connection(kCurl, 5000, 20'000, 5'000),
                        Connection(kWget, 5001, 1'000, 100'000), Connection(kApt, 5002, 0, 0)});
        // apt then sends 50 bytes and gets a row, whose path sorts first and pushes wget down to
        // row 2.
        window.Refresh({Connection(kCurl, 5000, 20'000, 5'000),
                        Connection(kWget, 5001, 1'000, 100'000), Connection(kApt, 5002, 50, 0)});
        // Leaves the page and picks it again before its rows are read.
        parts.PageControl1->setCurrentIndex(PageArp);
        parts.PageControl1->setCurrentIndex(PageUsage);
        QCOMPARE(ProgramColumn(table), (Texts({"/usr/bin/apt", "/usr/bin/curl", "/usr/bin/wget"})));
        QCOMPARE(model.ChosenProgram(), std::optional<std::string>("/usr/bin/wget"));
        const QModelIndexList selected = table.selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 2);

        // Taking the selection away shows all programs again.
        ClickRow(table, 2, Qt::ControlModifier);
        QVERIFY(table.selectionModel()->selectedRows().isEmpty());
        QCOMPARE(model.ChosenProgram(), std::nullopt);
        QCOMPARE(model.HoursChart().title, std::string("Heute je Stunde: Alle Programme"));
        QVERIFY(window.harness.errors.isEmpty());
    }
};

}  // namespace
}  // namespace konnexa

// RunTests runs the slots of the given test class with the command-line arguments.
int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::UsagePageTest>(argc, argv);
}

#include "usage_page_test.moc"
