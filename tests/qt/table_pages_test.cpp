/*
 * Drives the main form through FormHarness over fake network tables and counters, runs each page's
 * command, and checks what the lists, status bar, throughput graph and error box then show. Texts,
 * Cell and Column read a view's model as display strings. Arp and Adapter build single fake rows,
 * and FillFakes seeds a whole small machine before harness.Create() builds the form. Each test
 * changes the harness's tables or counters after creation, and the next Execute, trigger or
 * SampleTimerFired reads the new values. The expected strings show the form's German formatting:
 * dots group thousands and a comma marks decimals.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include "app_test_support.h"
#include "platform/platform_error.h"
#include "qt/report_model.h"
#include "qt/throughput_graph_widget.h"

namespace konnexa {
namespace {

using testing::FormHarness;
using testing::ModalSteps;
using testing::ReadErrorBox;
using testing::ShownError;

// Builds a QStringList from UTF-8 literals, so expected texts with umlauts compare equal to the
// model's strings.
QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

QString Cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Counts only top-level rows, which is all a table view's model holds.
QStringList Column(QTableView* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        texts << Cell(view, row, column);
    }
    return texts;
}

MibIpNetRow Arp(std::uint8_t last, std::uint32_t type) {
    MibIpNetRow row;
    row.dwAddr = AddressFromOctets(192, 0, 2, last);
    row.dwIndex = 2;
    row.dwType = type;
    row.dwPhysAddrLen = 6;
    row.bPhysAddr = {0x02, 0xFC, 0, 0, 0, last, 0, 0};
    return row;
}

MibIfRow Adapter(const char* name, std::uint32_t index, std::uint32_t inOctets) {
    MibIfRow row;
    row.dwIndex = index;
    row.dwSpeed = 1000000000;
    row.linkSpeed = 1000000000;
    row.dwInOctets = inOctets;
    const std::string text(name);
    std::copy(text.begin(), text.end(), row.bDescr.begin());
    row.dwDescrLen = static_cast<std::uint32_t>(text.size());
    return row;
}

// Fake tables of a small machine: loopback and one Ethernet adapter.
void FillFakes(FormHarness& harness) {
    // Type 3 lists as "dynamisch" and type 4 as "statisch".
    harness.tables->arpTable.rows = {Arp(1, 3), Arp(9, 4)};
    harness.tables->addressTable.rows = {
        {AddressFromOctets(127, 0, 0, 1), 1, AddressFromOctets(255, 0, 0, 0), 0, 0},
        {AddressFromOctets(192, 0, 2, 10), 2, AddressFromOctets(255, 255, 255, 0), 1, 0}};
    harness.tables->ifTable.rows = {Adapter("lo", 1, 4000000000u), Adapter("eth0", 2, 4000000000u)};
    MibIpForwardRow route;
    route.dwForwardNextHop = AddressFromOctets(192, 0, 2, 1);
    route.dwForwardIfIndex = 2;
    route.dwForwardMetric1 = 100;
    harness.tables->routeTable.rows = {route};
    harness.statistics->ip.record.dwInReceives = 1234567;
    harness.statistics->tcp.record.dwActiveOpens = 42;
    harness.statistics->udp.record.dwOutDatagrams = 7;
    harness.statistics->icmp.record.icmpOutStats.dwEchos = 3;
}

class TablePagesTest : public QObject {
    Q_OBJECT

private slots:
    // One pass over the pages in menu order. Each command switches the tab and fills its list.
    void refreshingEachPageFillsItsList() {
        FormHarness harness;
        FillFakes(harness);
        TMainForm& form = harness.Create();
        // Watches the ARP model while the refresh inserts rows and fails the test on any
        // inconsistent signal or index.
        QAbstractItemModelTester arpTester(Parts(form).lvARP->model(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);

        QVERIFY(Parts(form).Execute(Parts(form).actARP));
        // The ARP page is tab 1. The form's CurrentPage follows the tab, and status panel 2 names
        // the page.
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 1);
        QCOMPARE(Parts(form).CurrentPage, 1);
        QCOMPARE(Parts(form).sbPanels[2]->text(), QStringLiteral("ARP Tabelle"));
        QCOMPARE(Column(Parts(form).lvARP, 0), Texts({"192.0.2.1", "192.0.2.9"}));
        QCOMPARE(Column(Parts(form).lvARP, 1), Texts({"02-FC-00-00-00-01", "02-FC-00-00-00-09"}));
        QCOMPARE(Column(Parts(form).lvARP, 2), Texts({"dynamisch", "statisch"}));

        QVERIFY(Parts(form).Execute(Parts(form).actIPAddress));
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 2);
        QCOMPARE(Column(Parts(form).lvIPAdress, 1), Texts({"255.0.0.0", "255.255.255.0"}));

        QVERIFY(Parts(form).Execute(Parts(form).actNIC));
        QCOMPARE(Column(Parts(form).lvNIC, 0), Texts({"lo", "eth0"}));
        QCOMPARE(Column(Parts(form).lvNIC, 2), Texts({"1.000.000.000", "1.000.000.000"}));
        // NIC rows carry an icon in the decoration role.
        QVERIFY(!Parts(form).lvNIC->model()->index(0, 0).data(Qt::DecorationRole).isNull());

        QVERIFY(Parts(form).Execute(Parts(form).actRoute));
        QCOMPARE(Column(Parts(form).lvRouting, 3), Texts({"192.0.2.10"}));
        QCOMPARE(Column(Parts(form).lvRouting, 4), Texts({"100"}));

        QVERIFY(Parts(form).Execute(Parts(form).actInterface));
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 5);
        QCOMPARE(Parts(form).sbPanels[2]->text(), QStringLiteral("Interface Statistik"));
        // These row counts are fixed per counter group, whatever the values.
        QCOMPARE(Parts(form).lvInt->model()->rowCount(), 6);
        QCOMPARE(Parts(form).lvIPstat->model()->rowCount(), 17);
        QCOMPARE(Parts(form).lvICMPstat->model()->rowCount(), 13);
        QCOMPARE(Parts(form).lvTCPstat->model()->rowCount(), 8);
        QCOMPARE(Parts(form).lvUDPStat->model()->rowCount(), 4);
        QCOMPARE(Cell(Parts(form).lvInt, 0, 0), QStringLiteral("Bytes"));
        QCOMPARE(Cell(Parts(form).lvInt, 0, 1), QStringLiteral("8.000.000.000"));
        // Row 5 has no value in column 2.
        QCOMPARE(Cell(Parts(form).lvInt, 5, 2), QString());
        QCOMPARE(Cell(Parts(form).lvIPstat, 0, 1), QStringLiteral("1.234.567"));
        QCOMPARE(Cell(Parts(form).lvTCPstat, 0, 1), QStringLiteral("42"));
        QCOMPARE(Cell(Parts(form).lvUDPStat, 3, 1), QStringLiteral("7"));
        // Row 7 is the echo counter, and column 2 shows the outgoing figure, set to 3 in
        // FillFakes.
        QCOMPARE(Cell(Parts(form).lvICMPstat, 7, 2), QStringLiteral("3"));
        QCOMPARE(Cell(Parts(form).lvICMPstat, 7, 0), QStringLiteral("Echos"));
        QVERIFY(harness.errors.isEmpty());
    }

    // A refresh updates the rows in place rather than rebuilding the list. The row selected before
    // it keeps its selection after it.
    void aRefreshKeepsRowsAndSelection() {
        FormHarness harness;
        FillFakes(harness);
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Execute(Parts(form).actARP));
        // Row 1 is 192.0.2.9.
        Parts(form).lvARP->selectRow(1);

        harness.tables->arpTable.rows = {Arp(5, 3), Arp(9, 4)};
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(Column(Parts(form).lvARP, 0), Texts({"192.0.2.9", "192.0.2.5"}));
        const auto selected = Parts(form).lvARP->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].row(), 0);

        // The statistics change only their numbers.
        QVERIFY(Parts(form).Execute(Parts(form).actInterface));
        harness.statistics->tcp.record.dwActiveOpens = 43;
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(Parts(form).lvTCPstat->model()->rowCount(), 8);
        QCOMPARE(Cell(Parts(form).lvTCPstat, 0, 1), QStringLiteral("43"));
    }

    // Time comes from a replaced clock, so each sample spans exactly 1000 ms and the rates are
    // exact.
    void theStatisticsPageDrawsTheThroughputGraphOfTheChosenAdapter() {
        FormHarness harness;
        FillFakes(harness);
        TMainForm& form = harness.Create();
        // The sampler starts with the form and fires once a second, whatever page is shown.
        QVERIFY(Parts(form).SampleTimer->isActive());
        QCOMPARE(Parts(form).SampleTimer->interval(), 1000);
        std::int64_t now = 10'000;
        // The lambda reads now by reference, so each later change to now moves the form's clock
        // too.
        Parts(form).Shell().sampleClock = [&now] { return now; };
        // Each call installs new cumulative counters, advances the clock one second and takes a
        // sample.
        const auto sample = [&](std::uint32_t loIn, std::uint32_t ethIn) {
            harness.tables->ifTable.rows = {Adapter("lo", 1, loIn), Adapter("eth0", 2, ethIn)};
            now += 1000;
            Parts(form).Shell().SampleTimerFired();
        };
        // The first sample gives the baseline that later rates are taken against.
        sample(0, 0);
        // In one second lo grows by 1000 bytes and eth0 by 3000, so all adapters together move
        // 4000 B/s. That shows as "4,0 kB/s", with 1000 bytes to the kB.
        sample(1000, 3000);
        QVERIFY(Parts(form).Execute(Parts(form).actInterface));

        ThroughputGraphWidget& graph = *Parts(form).ThroughputGraph;
        QVERIFY(graph.isVisibleTo(&form));
        QCOMPARE(graph.ReceivedText()->text(),
                 QStringLiteral("Empfangen: 4,0 kB/s, Spitze 4,0 kB/s"));
        // "Alle Adapter" first, then one entry per adapter in table order: lo at 1, eth0 at 2.
        QCOMPARE(graph.Choices()->count(), 3);
        QCOMPARE(graph.Choices()->itemText(0), QStringLiteral("Alle Adapter"));
        QCOMPARE(graph.Choices()->itemText(2), QStringLiteral("eth0"));

        // The person picks eth0: the texts are eth0's alone.
        graph.Choices()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which only a user's pick raises, so the test
        // emits it to reach the shell.
        emit graph.Choices()->activated(2);
        QCOMPARE(Parts(form).Shell().GraphChoice(), 2);
        // eth0 alone moved 3000 bytes in the second, so both its rate and its peak read 3,0 kB/s.
        QCOMPARE(graph.ReceivedText()->text(),
                 QStringLiteral("Empfangen: 3,0 kB/s, Spitze 3,0 kB/s"));

        // eth0 goes away: the choice falls back to all adapters.
        harness.tables->ifTable.rows = {Adapter("lo", 1, 2000)};
        // lo grows from 1000 to 2000 in one second, which gives 1,0 kB/s for all adapters. Their
        // earlier 4,0 kB/s stays the peak.
        now += 1000;
        Parts(form).Shell().SampleTimerFired();
        QCOMPARE(graph.Choices()->count(), 2);
        QCOMPARE(graph.Choices()->currentIndex(), 0);
        QCOMPARE(graph.ReceivedText()->text(),
                 QStringLiteral("Empfangen: 1,0 kB/s, Spitze 4,0 kB/s"));
        // Grabbing forces a paint of the graph with its current history.
        QVERIFY(graph.grab().width() > 0);  // paints without a failure
    }

    // The drop-down of a new window shows the adapter chosen in the last one, once the first
    // reading has it.
    void theGraphsChoiceSurvivesARestart() {
        FormHarness harness;
        FillFakes(harness);
        // Zero counters: this test looks at the choice only, not at rates.
        harness.tables->ifTable.rows = {Adapter("lo", 1, 0), Adapter("eth0", 2, 0)};
        {
            TMainForm& form = harness.Create();
            // Takes a reading, so the drop-down lists the adapters before eth0 is picked.
            Parts(form).Shell().SampleTimerFired();
            QVERIFY(Parts(form).Execute(Parts(form).actInterface));
            ThroughputGraphWidget& graph = *Parts(form).ThroughputGraph;
            graph.Choices()->setCurrentIndex(2);
            emit graph.Choices()->activated(2);
            QCOMPARE(Parts(form).Shell().GraphChoice(), 2);
            // Destroys the first form inside the block, so its reference is never used afterwards.
            harness.Destroy();
        }
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Execute(Parts(form).actInterface));
        ThroughputGraphWidget& graph = *Parts(form).ThroughputGraph;
        // No reading has listed eth0 yet, so only index 0 can be shown.
        QCOMPARE(graph.Choices()->currentIndex(), 0);  // before the first reading
        Parts(form).Shell().SampleTimerFired();
        // The first reading brings back the stored pick of eth0.
        QCOMPARE(graph.Choices()->currentText(), QStringLiteral("eth0"));
        QCOMPARE(Parts(form).Shell().GraphChoice(), 2);
    }

    // Uses the real error display, so the failure shows a modal message box that ModalSteps reads
    // and closes.
    void aFailingTableShowsTheErrorDisplay() {
        FormHarness harness;
        harness.realErrorDisplay = true;
        FillFakes(harness);
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Execute(Parts(form).actARP));

        // Clears the rows as well, so a list that still has rows afterwards proves the failed read
        // replaced nothing.
        harness.tables->arpTable.result = EACCES;
        harness.tables->arpTable.rows.clear();
        ShownError shown;
        {
            const ModalSteps steps({ReadErrorBox(shown)});
            // A trigger, not Execute, since the box is modal. The steps above must already be
            // waiting to answer it.
            Parts(form).actARP->trigger();
            // Exactly one box appeared, and it was the expected error box.
            QCOMPARE(steps.Done(), 1);
            QCOMPARE(steps.Unexpected(), 0);
        }
        // The box shows the system's text for the error, followed by a full stop.
        QCOMPARE(shown.text, QString::fromStdString(SystemErrorText(EACCES)) + QLatin1Char('.'));
        QCOMPARE(shown.caption, QStringLiteral("Konnexa"));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        // A dialog frame that asks for the close box alone.
        QVERIFY(shown.frame.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(shown.frame.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!shown.frame.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!shown.frame.testFlag(Qt::WindowMaximizeButtonHint));
        // The list keeps its rows; the refresh still ended properly.
        QCOMPARE(Parts(form).lvARP->model()->rowCount(), 2);
        QVERIFY(Parts(form).Idle);
        QCOMPARE(Parts(form).CurrentPage, 1);
        QCOMPARE(Parts(form).sbPanels[0]->text(), QStringLiteral("2 mal Aktualisiert"));
    }

    // The statistics page reads its counter groups in order, and an error stops all reads after
    // the failing one.
    void aFailingCounterStopsTheFillersAfterIt() {
        FormHarness harness;
        FillFakes(harness);
        TMainForm& form = harness.Create();
        harness.statistics->icmp.result = EIO;
        // A trigger, not Execute, as this harness collects errors instead of showing a box.
        Parts(form).actInterface->trigger();
        // The error appears once, as the system's text for EIO.
        QCOMPARE(harness.errors, QStringList{QString::fromStdString(SystemErrorText(EIO))});
        QCOMPARE(Parts(form).lvInt->model()->rowCount(), 6);
        QCOMPARE(Parts(form).lvIPstat->model()->rowCount(), 17);
        // ICMP comes after the interface and IP groups, which are filled, and before TCP and UDP,
        // which stay empty.
        QCOMPARE(Parts(form).lvICMPstat->model()->rowCount(), 0);
        QCOMPARE(Parts(form).lvTCPstat->model()->rowCount(), 0);
        // TCP and UDP are never even read.
        QCOMPARE(harness.statistics->tcp.reads, 0);
        QCOMPARE(harness.statistics->udp.reads, 0);
        QCOMPARE(Parts(form).CurrentPage, 5);
    }

    // The statistics page at the window's designed size: the IPv6 columns are shown beside the
    // IPv4 ones while "IPv6 anzeigen" is on and hidden while it is off; every caption stays
    // whole either way, the counters' captions and the column headers, and the list scrolls to
    // the columns that do not fit.
    void theIpv6ColumnsFollowTheSwitchAndEveryCaptionStaysWhole() {
        FormHarness harness;
        FillFakes(harness);
        harness.statistics->ip6.record.dwInReceives = 89;
        harness.statistics->icmp6.record.icmpInStats.dwEchos = 5;
        TMainForm& form = harness.Create();
        // Shown and exposed so header sections and scroll bars have real sizes.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(Parts(form).Execute(Parts(form).actInterface));
        // IPv6 is on when the form starts.
        QVERIFY(Parts(form).Shell().Commands().Checked(CommandId::ShowIpv6));
        QTableView* lists[] = {Parts(form).lvInt, Parts(form).lvIPstat, Parts(form).lvTCPstat,
                               Parts(form).lvUDPStat, Parts(form).lvICMPstat};
        // Reads the caption of a horizontal header section.
        const auto header = [](QTableView* view, int column) {
            return view->model()->headerData(column, Qt::Horizontal).toString();
        };
        // Returns an empty string when every caption fits, or else the first failure found. Column
        // 0 must be as wide as its longest row caption measured in the view's font. Each visible
        // header section must be as wide as its caption measured in the header's font.
        const auto captionsWhole = [&] {
            for (QTableView* view : lists) {
                const QHeaderView& columns = *view->horizontalHeader();
                int longest = 0;
                for (int row = 0; row < view->model()->rowCount(); ++row) {
                    longest = std::max(longest,
                                       view->fontMetrics().horizontalAdvance(Cell(view, row, 0)));
                }
                if (columns.sectionSize(0) < longest) {
                    return view->objectName() + QStringLiteral(" cuts its captions");
                }
                for (int column = 0; column < columns.count(); ++column) {
                    if (!columns.isSectionHidden(column) &&
                        columns.sectionSize(column) <
                            columns.fontMetrics().horizontalAdvance(header(view, column))) {
                        return view->objectName() + QStringLiteral(" cuts header ") +
                               header(view, column);
                    }
                }
            }
            return QString();
        };
        // Lets pending layout and resize events run before sizes are measured.
        QCoreApplication::processEvents();
        QCOMPARE(captionsWhole(), QString());
        QCOMPARE(header(Parts(form).lvIPstat, 1), QStringLiteral("IPv4"));
        QCOMPARE(header(Parts(form).lvIPstat, 2), QStringLiteral("IPv6"));
        QCOMPARE(header(Parts(form).lvICMPstat, 3), QStringLiteral("IPv6 empfangen"));
        QVERIFY(!Parts(form).lvIPstat->isColumnHidden(2));
        QVERIFY(!Parts(form).lvUDPStat->isColumnHidden(2));
        QVERIFY(!Parts(form).lvICMPstat->isColumnHidden(3));
        QVERIFY(!Parts(form).lvICMPstat->isColumnHidden(4));
        QCOMPARE(Cell(Parts(form).lvIPstat, 0, 2), QStringLiteral("89"));
        QCOMPARE(Cell(Parts(form).lvICMPstat, 7, 3), QStringLiteral("5"));

        Parts(form).Shell().Execute(CommandId::ShowIpv6);
        QCoreApplication::processEvents();
        QVERIFY(Parts(form).lvIPstat->isColumnHidden(2));
        QVERIFY(Parts(form).lvUDPStat->isColumnHidden(2));
        QVERIFY(Parts(form).lvICMPstat->isColumnHidden(3));
        QVERIFY(Parts(form).lvICMPstat->isColumnHidden(4));
        // With the IPv6 column hidden, the first value column takes a general caption in place of
        // "IPv4".
        QCOMPARE(header(Parts(form).lvIPstat, 1), QStringLiteral("Anzahl"));
        QCOMPARE(header(Parts(form).lvICMPstat, 1), QStringLiteral("Empfangen"));
        QCOMPARE(captionsWhole(), QString());
        // Without IPv6 the page is as designed: every list shows all its columns unscrolled.
        for (QTableView* view : lists) {
            QVERIFY2(!view->horizontalScrollBar()->isVisible(), qPrintable(view->objectName()));
        }

        // Turning IPv6 back on must bring its columns back, with every caption still whole.
        Parts(form).Shell().Execute(CommandId::ShowIpv6);
        QCoreApplication::processEvents();
        QVERIFY(!Parts(form).lvICMPstat->isColumnHidden(4));
        QCOMPARE(captionsWhole(), QString());
        QVERIFY(harness.errors.isEmpty());
    }
};

}  // namespace
}  // namespace konnexa

// RunTests runs the slots of the given test class with the command-line arguments.
int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::TablePagesTest>(argc, argv);
}

#include "table_pages_test.moc"
