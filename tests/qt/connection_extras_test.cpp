// The connection page's extras through the window: change colours that fade, the quick filter
// over a large list with selection, close command, sort and log, the traffic columns from the
// fake source and from a real loopback connection, and their settings across a restart.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/socket.h>

#include <map>
#include <random>

#include "app_test_support.h"
#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/loopback_sockets.h"
#include "qt/connection_extras.h"
#include "qt/connection_filter_model.h"
#include "qt/message_form.h"
#include "qt/report_model.h"
#include "shell/connection_view.h"
#include "shell/row_colours.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::ColumnTexts;
using testing::Established;
using testing::FormHarness;
using testing::ModalSteps;
using testing::RowOf;
using testing::Snapshot;
using testing::WriteFile;

constexpr int kSentColumn = 7;
constexpr int kReceivedColumn = 8;

// The background of a cell as a colour value; 0 for the view's own.
QRgb Background(const QAbstractItemModel& model, int row, int column) {
    const QVariant background = model.data(model.index(row, column), Qt::BackgroundRole);
    return background.isValid() ? background.value<QColor>().rgb() : 0;
}

// Builds the colour with qRgb, which makes it opaque, so it compares equal to what Background
// returns for the same red, green and blue.
QRgb Rgb(RgbColour colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

// A modal step for the close confirmation. It clicks the button whose object name is the Yes
// button's name. If no such button exists, it ends the dialog with -1 so that its event loop still
// returns instead of blocking the test.
void PressYes(QWidget& dialog) {
    const std::string_view name = ButtonInfo(MessageButton::Yes).name;
    // The string_view is passed with its explicit size because it need not end in a null
    // character.
    if (auto* yes = dialog.findChild<QPushButton*>(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))) {
        yes->click();
    } else if (auto* other = qobject_cast<QDialog*>(&dialog)) {
        other->done(-1);
    }
}

// Takes the row by value and returns the changed copy. Rows that never pass through here keep
// trafficKnown unset, and their traffic cells stay empty (see the 5002 row below).
TcpEndpointRow WithTraffic(TcpEndpointRow row, std::uint64_t sent, std::uint64_t received) {
    row.bytesSent = sent;
    row.bytesReceived = received;
    row.trafficKnown = true;
    return row;
}

class ConnectionExtrasTest : public QObject {
    Q_OBJECT

private slots:
    void newAndChangedRowsAreColouredAndFadeBack() {
        FormHarness harness;
        // A listening endpoint on port 22 with zero addresses. It never gets the remote colour,
        // neither after the first fill nor after the second refresh, where it is expected to have
        // no background.
        const TcpEndpointRow listening{kTcpStateListen, 0, PortField(22), 0, 0, 0};
        TcpEndpointRow closing = Established(2, 5001);
        closing.dwState = kTcpStateCloseWait;
        // Two snapshots are queued for two refreshes. Against the first, the second changes port
        // 5001 to CloseWait, adds port 5003, and keeps 5000 and 22 unchanged.
        harness.endpoints->PushTcp(
            Snapshot({listening, Established(1, 5000), Established(2, 5001)}));
        harness.endpoints->PushTcp(
            Snapshot({listening, Established(1, 5000), closing, Established(3, 5003)}));
        TMainForm& form = harness.Create();
        std::int64_t now = 1000000;
        // The monitor reads `now` by reference, so the test drives the fade by moving `now`
        // instead of waiting. The mark is stamped at 1001000, is part-blended at 1005000, and is
        // gone at 1006000.
        Parts(form).Monitor().clock = [&now] { return now; };
        // Name lookup is turned off so that the cells hold numbers, which RowOf can match against
        // port strings.
        Parts(form).actByName->setChecked(false);
        ReportModel& model = Parts(form).ModelOf(Parts(form).ListView);
        // Checks the shown model's signals and indices for the whole test, through every refresh,
        // sort and fade step.
        QAbstractItemModelTester tester(Parts(form).ListView->model());
        ConnectionExtras& extras = Parts(form).Extras();
        const ConnectionView& page = Parts(form).Shell().ConnectionPage();
        QVERIFY(page.HighlightChanges());  // on by default

        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // Nothing of a first fill is news.
        for (int row = 0; row < model.rowCount(); ++row) {
            // Rows with image index 4 are expected to carry the remote colour. Every other row has
            // no background after the first fill.
            const bool remote = model.data(model.index(row, 0), ReportModel::ImageIndexRole) == 4;
            QCOMPARE(Background(model, row, 1), remote ? Rgb(kRemoteRowColour) : 0);
        }
        QCOMPARE(extras.ChangesLabel()->text(), QString());

        // The clock moves before the second refresh so that the new marks get a time later than
        // the first fill.
        now += 1000;
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // Rows are looked up by local port each time, because their order in the model is not
        // fixed.
        const int added = RowOf(model, kLocalPortColumn, QStringLiteral("5003"));
        const int changed = RowOf(model, kLocalPortColumn, QStringLiteral("5001"));
        const int kept = RowOf(model, kLocalPortColumn, QStringLiteral("5000"));
        const int listener = RowOf(model, kLocalPortColumn, QStringLiteral("22"));
        QCOMPARE(Background(model, added, 1), Rgb(kNewRowColour));
        QCOMPARE(Background(model, changed, 1), Rgb(kChangedRowColour));
        QCOMPARE(Background(model, kept, 1), Rgb(kRemoteRowColour));
        QCOMPARE(Background(model, listener, 1), QRgb{0});
        QCOMPARE(extras.ChangesLabel()->text(),
                 QStringLiteral("Letzte Aktualisierung: 1 neu, 0 weg, 1 geändert"));
        // The marks fade while the window's timer ticks.
        QVERIFY(extras.FadeTimer()->isActive());

        // In the shaded sort column the mark is shaded as the rows are.
        Parts(form).ListViewColumnClick(kLocalPortColumn);
        // Sorting moves the rows, so the added row's index is looked up again.
        const int addedNow = RowOf(model, kLocalPortColumn, QStringLiteral("5003"));
        QCOMPARE(Background(model, addedNow, kLocalPortColumn), Rgb(ShadedColour(kNewRowColour)));
        QCOMPARE(Background(model, addedNow, 1), Rgb(kNewRowColour));

        // Halfway through the fade the colour lies between the mark and the row's own.
        now += 4000;
        const QRgb half = Background(model, addedNow, 1);
        QVERIFY(half != Rgb(kNewRowColour));
        QVERIFY(half != Rgb(kRemoteRowColour));
        QVERIFY(qGreen(half) > kRemoteRowColour.green);
        QVERIFY(qGreen(half) < kNewRowColour.green);
        // Then it is gone, and the next tick ends the fade.
        now += 1000;
        QCOMPARE(Background(model, addedNow, 1), Rgb(kRemoteRowColour));
        QTRY_VERIFY(!extras.FadeTimer()->isActive());

        // Switched off, nothing is marked.
        now -= 5000;
        QVERIFY(Parts(form).Command(CommandId::HighlightChanges)->isChecked());
        Parts(form).Command(CommandId::HighlightChanges)->trigger();
        QVERIFY(!page.HighlightChanges());
        QCOMPARE(Background(model, addedNow, 1), Rgb(kRemoteRowColour));
        QVERIFY(harness.errors.isEmpty());
    }

    void filterOverALargeListKeepsTheListWhole() {
        FormHarness harness;
        std::vector<TcpEndpointRow> rows;
        // With i / 50000 the remote host is 1 or 2, and with i % 50000 the local ports run from
        // 1024 to 50023. Each port appears exactly twice: port 12345 comes from i = 11321 and i =
        // 61321.
        constexpr int kRows = 100000;
        for (int i = 0; i < kRows; ++i) {
            rows.push_back(Established(static_cast<std::uint8_t>(1 + i / 50000),
                                       static_cast<std::uint16_t>(1024 + i % 50000)));
        }
        harness.endpoints->PushTcp(Snapshot(rows));
        // Written before Create so the window loads it: no name lookup and no UDP rows, so the
        // shown count equals kRows exactly.
        if (!WriteFile(harness.SettingsPath(), "[MainForm]\nShowByName=0\nShowUDP=0\n")) {
            QFAIL("settings not written");
        }
        TMainForm& form = harness.Create();
        // The window must be shown and exposed for focus and key clicks to reach its widgets.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        ConnectionExtras& extras = Parts(form).Extras();
        const QAbstractItemModel& shown = *Parts(form).ListView->model();
        QCOMPARE(shown.rowCount(), kRows);
        QCOMPARE(extras.RowCountLabel()->text(), QStringLiteral("100000 von 100000 Zeilen"));

        // Ctrl+F reaches the field; typing filters as it goes.
        Parts(form).ListView->setFocus();
        QTest::keyClick(Parts(form).ListView, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(extras.FilterField()->hasFocus());
        QTest::keyClicks(extras.FilterField(), QStringLiteral("12345"));
        // Only local port 12345 contains "12345". Remote ports are 443, and no other local port in
        // 1024..50023 holds that digit run.
        QCOMPARE(shown.rowCount(), 2);  // local port 12345 to 192.0.2.1 and .2
        QCOMPARE(ColumnTexts(shown, kLocalPortColumn),
                 (QStringList{QStringLiteral("12345"), QStringLiteral("12345")}));
        QCOMPARE(extras.RowCountLabel()->text(), QStringLiteral("2 von 100000 Zeilen"));
        // The filter only hides rows; the monitor's list still holds all of them.
        QCOMPARE(Parts(form).Monitor().List().Count(), std::size_t{kRows});

        // Any column, case ignored.
        extras.FilterField()->setText(QStringLiteral("192.0.2.2"));
        // Matches the 50000 rows whose remote host is .2.
        QCOMPARE(shown.rowCount(), 50000);
        // The lower-case text matches the upper-case status that every row carries (see the log
        // check below), so all rows come back.
        extras.FilterField()->setText(QStringLiteral("hergestellt"));
        QCOMPARE(shown.rowCount(), kRows);
        extras.FilterField()->setText(QStringLiteral("12345"));

        // The sort works on the filtered view: descending by remote address first.
        Parts(form).ListViewColumnClick(kRemoteAddressColumn);
        QCOMPARE(ColumnTexts(shown, kRemoteAddressColumn),
                 (QStringList{QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.1")}));

        // The filter stays across a refresh; a new row that matches shows up.
        rows.push_back(Established(3, 12345));
        harness.endpoints->PushTcp(Snapshot(rows));
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(shown.rowCount(), 3);
        QCOMPARE(extras.FilterField()->text(), QStringLiteral("12345"));

        // The close command acts on the row selected in the filtered view.
        const int row = RowOf(shown, kRemoteAddressColumn, QStringLiteral("192.0.2.1"));
        Parts(form).ListView->selectRow(row);
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
        auto& closer = static_cast<testing::FakeConnectionCloser&>(*harness.platform.closer);
        // Answers the one confirmation dialog that the close command opens; Done counts the steps
        // that ran.
        const ModalSteps steps({PressYes});
        Parts(form).actCloseConnection->trigger();
        QCOMPARE(steps.Done(), 1);
        QCOMPARE(closer.calls.size(), std::size_t{1});
        QCOMPARE(closer.calls[0],
                 (MibTcpRow{kTcpStateDeleteTcb, AddressFromOctets(10, 0, 0, 1), PortField(12345),
                            AddressFromOctets(192, 0, 2, 1), PortField(443)}));
        // The closed row leaves the list. After the refresh the list held 100001 rows, and one
        // close brings it back to kRows.
        QCOMPARE(shown.rowCount(), 2);
        QCOMPARE(Parts(form).Monitor().List().Count(), std::size_t{kRows});
        QCOMPARE(extras.RowCountLabel()->text(), QStringLiteral("2 von 100000 Zeilen"));

        // The log writes every row of the list, not the shown ones.
        const QString log = harness.folder.filePath(QStringLiteral("log.txt"));
        Parts(form).SetLogFileName(log);
        QVERIFY(Parts(form).Execute(Parts(form).actSave));
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Every list row is written with its upper-case status, so the count equals kRows even
        // though only two rows are shown.
        QVERIFY(written.readAll().count("HERGESTELLT") == kRows);

        // Escape empties the filter.
        extras.FilterField()->setFocus();
        // Escape clears the field and brings back the whole list.
        QTest::keyClick(extras.FilterField(), Qt::Key_Escape);
        QCOMPARE(extras.FilterField()->text(), QString());
        QCOMPARE(shown.rowCount(), kRows);
        QVERIFY(harness.errors.isEmpty());
    }

    // With the focus in the filter field the window's shortcuts stay the window's; the field
    // keeps the keys that no command has. The filter command is of the connection page only.
    void theFilterFieldLeavesTheWindowsShortcutsToTheWindow() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        TMainForm& form = harness.Create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Parts(form).PageControl1->setCurrentIndex(PageConnections);
        QLineEdit& field = *Parts(form).Extras().FilterField();
        Parts(form).ListView->setFocus();
        QTest::keyClick(Parts(form).ListView, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(field.hasFocus());
        QTest::keyClicks(&field, QStringLiteral("abc"));

        // Ctrl+A toggles the window's command instead of selecting the field's text.
        // hasSelectedText staying false shows that the field never handled the key.
        const bool allEndpoints = Parts(form).actAllEndpoints->isChecked();
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Parts(form).actAllEndpoints->isChecked(), !allEndpoints);
        QVERIFY(!field.hasSelectedText());
        const bool udp = Parts(form).actShowUDP->isChecked();
        QTest::keyClick(&field, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(Parts(form).actShowUDP->isChecked(), !udp);
        // The close command is disabled (no row selected): its key does nothing at all.
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
        // Home first, so that if the field took Ctrl+K, deleting to the end of the line would
        // empty it. The text staying "abc" shows that the disabled command still kept the key from
        // the field.
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("abc"));
        // Keys of the field's own still edit it.
        QTest::keyClick(&field, Qt::Key_End);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("ab"));

        // On another page the filter command is disabled and its key does nothing.
        Parts(form).PageControl1->setCurrentIndex(PageArp);
        // ACLUpdate recomputes which commands are enabled for the page just selected.
        Parts(form).ACLUpdate();
        QVERIFY(!Parts(form).Command(CommandId::Filter)->isEnabled());
        Parts(form).lvARP->setFocus();
        QTest::keyClick(Parts(form).lvARP, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!field.hasFocus());
        QVERIFY(harness.errors.isEmpty());
    }

    // A random history of refreshes (rows come, go and change their state), filter texts,
    // sorts and selections: after every step the list shows exactly the rows the filter lets
    // through, in the list's order, and a selected row stays selected while it is shown.
    void theFilteredListFollowsEveryChangeOfTheList() {
        FormHarness harness;
        if (!WriteFile(harness.SettingsPath(), "[MainForm]\nShowByName=0\nShowUDP=0\n")) {
            QFAIL("settings not written");
        }
        TMainForm& form = harness.Create();
        QTableView& view = *Parts(form).ListView;
        const QAbstractItemModel& shown = *view.model();
        const QAbstractItemModelTester tester(view.model());
        const ReportModel& model = Parts(form).ModelOf(&view);
        const ConnectionView& page = Parts(form).Shell().ConnectionPage();

        // States are drawn at random, so a kept connection can change its status text between
        // refreshes.
        constexpr std::uint32_t kStates[] = {kTcpStateEstablished, kTcpStateCloseWait,
                                             kTcpStateTimeWait, kTcpStateSynSent};
        // Port prefixes, address fragments, status words in mixed case, and a text that matches
        // nothing, so the filter meets both partial and empty results.
        const char* const kFilters[] = {"",      "50",          "501",  "5012",   "192.0.2.3",
                                        "0.2.1", "hergestellt", "wart", "ZEIT_W", "zzz"};
        constexpr int kSortable[] = {kLocalPortColumn, kRemoteAddressColumn, kStatusColumn};
        // Keyed by port, so each port holds at most one connection and the snapshot comes out in
        // port order.
        std::map<std::uint16_t, TcpEndpointRow> connections;
        // A fixed seed makes the 400-step history the same on every run.
        std::mt19937 random(20261214);
        // Gives 0 to bound - 1. The bound must be above zero, or the modulo divides by zero.
        const auto below = [&random](int bound) {
            return static_cast<int>(random() % static_cast<std::uint32_t>(bound));
        };
        // A connection is its local port and remote address.
        const auto keyAt = [&shown](int row) {
            return shown.data(shown.index(row, kLocalPortColumn)).toString() + u' ' +
                   shown.data(shown.index(row, kRemoteAddressColumn)).toString();
        };
        QString selectedKey;
        for (int step = 0; step < 400; ++step) {
            // Kinds 0-4 refresh (half the steps), 5-6 set a filter, 7 sorts, and 8-9 select a row.
            const int kind = below(10);
            if (kind < 5) {
                // Up to eleven changes per refresh. A third of them remove a port; the rest insert
                // or replace it with a random remote host 1..4 and a random state.
                for (int change = below(12); change > 0; --change) {
                    const auto port = static_cast<std::uint16_t>(5000 + below(80));
                    const int what = below(3);
                    if (what == 0) {
                        connections.erase(port);
                    } else {
                        TcpEndpointRow row =
                            Established(static_cast<std::uint8_t>(1 + below(4)), port);
                        row.dwState = kStates[below(4)];
                        connections[port] = row;
                    }
                }
                std::vector<TcpEndpointRow> rows;
                for (const auto& [port, row] : connections) {
                    rows.push_back(row);
                }
                harness.endpoints->PushTcp(Snapshot(rows));
                QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
            } else if (kind < 7) {
                // Sets the filter through the shell directly, without typing into the field.
                Parts(form).Shell().FilterEdited(kFilters[below(10)]);
            } else if (kind < 8) {
                Parts(form).ListViewColumnClick(kSortable[below(3)]);
            } else if (shown.rowCount() > 0) {
                const int row = below(shown.rowCount());
                view.selectRow(row);
                selectedKey = keyAt(row);
            }
            // Lets any queued model work settle before comparing.
            QCoreApplication::processEvents();

            QStringList expected;
            // The expected list comes from the unfiltered report model, in its own order, filtered
            // by the page's own rule. ShownRow can give null, and such rows are skipped.
            for (int row = 0; row < model.rowCount(); ++row) {
                const ReportRow* listRow = model.ShownRow(row);
                if (listRow != nullptr && page.RowShown(*listRow)) {
                    // Port and status are compared together, so a row that changed state but still
                    // shows its old status is caught.
                    expected << model.data(model.index(row, kLocalPortColumn)).toString() + u' ' +
                                    model.data(model.index(row, kStatusColumn)).toString();
                }
            }
            QStringList actual;
            for (int row = 0; row < shown.rowCount(); ++row) {
                actual << shown.data(shown.index(row, kLocalPortColumn)).toString() + u' ' +
                              shown.data(shown.index(row, kStatusColumn)).toString();
            }
            QCOMPARE(actual, expected);

            int selectedRow = -1;
            // Finds where the selected connection now sits in the shown model, if it is shown at
            // all.
            for (int row = 0; row < shown.rowCount() && !selectedKey.isEmpty(); ++row) {
                selectedRow = keyAt(row) == selectedKey ? row : selectedRow;
            }
            const QModelIndexList selected = view.selectionModel()->selectedRows();
            // When the selected connection is hidden or gone, nothing may stay selected. The key
            // is dropped so that later steps do not expect it back.
            if (selectedRow < 0) {
                QVERIFY(selected.isEmpty());
                selectedKey.clear();
            } else {
                QCOMPARE(selected.size(), 1);
                QCOMPARE(selected.front().row(), selectedRow);
            }
        }
        QVERIFY(harness.errors.isEmpty());
    }

    void trafficColumnsShowSortAndHide() {
        FormHarness harness;
        harness.endpoints->PushTcp(
            Snapshot({WithTraffic(Established(1, 5000), 1048576, 2000),
                      WithTraffic(Established(2, 5001), 300, 4000000), Established(3, 5002)}));
        // A UDP endpoint on port 53; UDP rows never show traffic figures.
        harness.endpoints->PushUdp(UdpEndpointSnapshot{{{0, PortField(53), 0}}, false});
        TMainForm& form = harness.Create();
        std::int64_t now = 1000000;
        // Each read of the clock moves it on by 1000, so every refresh sees a later time. Equal
        // byte counts over that time give a rate of 0/s.
        Parts(form).Monitor().clock = [&now] { return now += 1000; };
        Parts(form).actByName->setChecked(false);
        const ConnectionView& page = Parts(form).Shell().ConnectionPage();
        const QAbstractItemModel& shown = *Parts(form).ListView->model();
        QAbstractItemModelTester tester(Parts(form).ListView->model());
        QVERIFY(!page.TrafficShown());
        // Read also while the columns are hidden, for the usage counting.
        QVERIFY(harness.endpoints->trafficWanted);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // Seven columns without traffic and nine with it. The traffic columns take model indices 7
        // and 8.
        QCOMPARE(shown.columnCount(), 7);

        Parts(form).Command(CommandId::TrafficColumns)->trigger();
        QVERIFY(harness.endpoints->trafficWanted);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(shown.columnCount(), 9);
        QCOMPARE(shown.headerData(kSentColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Gesendet (Byte, Byte/s)"));
        QCOMPARE(shown.headerData(kReceivedColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Empfangen (Byte, Byte/s)"));
        // Seen without scrolling: right before the process column, wide enough for a count in
        // the millions with its rate.
        const QHeaderView& header = *Parts(form).ListView->horizontalHeader();
        // In the model they come last, but the header shows them at the process column's position
        // and pushes that column two places right.
        QCOMPARE(header.visualIndex(kSentColumn), kProcessColumn);
        QCOMPARE(header.visualIndex(kReceivedColumn), kProcessColumn + 1);
        QCOMPARE(header.visualIndex(kProcessColumn), kProcessColumn + 2);
        // The width must fit a count in the millions with its rate, in the dotted thousands format
        // the cells use.
        const int needed = Parts(form).ListView->fontMetrics().horizontalAdvance(
            QStringLiteral("1.008.000 (3.929.000/s)"));
        QVERIFY2(header.sectionSize(kSentColumn) > needed,
                 qPrintable(
                     QStringLiteral("%1 <= %2").arg(header.sectionSize(kSentColumn)).arg(needed)));
        const auto cell = [&shown](const char* port, int column) {
            return shown
                .data(
                    shown.index(RowOf(shown, kLocalPortColumn, QString::fromLatin1(port)), column))
                .toString();
        };
        // The same figures in both refreshes: nothing went since.
        QCOMPARE(cell("5000", kSentColumn), QStringLiteral("1.048.576 (0/s)"));
        QCOMPARE(cell("5001", kReceivedColumn), QStringLiteral("4.000.000 (0/s)"));
        QCOMPARE(cell("5002", kSentColumn), QString());  // no figures
        QCOMPARE(cell("53", kSentColumn), QString());    // UDP

        // Received figures are 2000, 4000000 and none, so 5001 leads the descending sort. For
        // sent, 1048576 puts 5000 first.
        Parts(form).ListViewColumnClick(kReceivedColumn);  // descending
        QCOMPARE(ColumnTexts(shown, kLocalPortColumn).first(), QStringLiteral("5001"));
        QCOMPARE(Parts(form).ModelOf(Parts(form).ListView).HeaderImage(kReceivedColumn),
                 ConnectionSort::kDescendingImage);
        Parts(form).ListViewColumnClick(kSentColumn);
        QCOMPARE(ColumnTexts(shown, kLocalPortColumn).first(), QStringLiteral("5000"));

        // Hiding the columns drops a sort on them (column -1), yet the figures are still wanted.
        Parts(form).Command(CommandId::TrafficColumns)->trigger();
        QVERIFY(harness.endpoints->trafficWanted);
        QCOMPARE(shown.columnCount(), 7);
        QCOMPARE(Parts(form).Sorting().SortColumn(), -1);
        QVERIFY(harness.errors.isEmpty());
    }

    void settingsSurviveARestartInTheirOwnSection() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        {
            TMainForm& form = harness.Create();
            ConnectionExtras& extras = Parts(form).Extras();
            // Both options are flipped from their defaults: highlighting goes off and traffic
            // columns go on. The non-ASCII filter text checks that the text survives being written
            // and read back.
            Parts(form).Command(CommandId::HighlightChanges)->trigger();
            Parts(form).Command(CommandId::TrafficColumns)->trigger();
            Parts(form).ListView->horizontalHeader()->resizeSection(kSentColumn, 155);
            extras.FilterField()->setText(QStringLiteral("Büro"));
            // Destroying the form writes the settings that the file checks below read.
            harness.Destroy();
        }
        const auto file = IniFile::Load(harness.SettingsPath().toStdString());
        QVERIFY(file.has_value());
        // The page's settings have their own section, ahead of the window's.
        QCOMPARE(file->SectionNames(), (std::vector<std::string>{"Verbindungen", "MainForm"}));
        // The window's list keeps its seven widths.
        const std::string widths = file->ReadString("MainForm", "ListView_col", "");
        // Seven separators for the window's seven columns. The traffic column widths are not in
        // this list, yet the 155 width is restored after the restart.
        QCOMPARE(std::count(widths.begin(), widths.end(), ';'), 7);
        QCOMPARE(file->ReadString("Verbindungen", "Filter", ""), std::string("Büro"));

        // A second form reads the file just written.
        TMainForm& form = harness.Create();
        ConnectionExtras& extras = Parts(form).Extras();
        const ConnectionView& page = Parts(form).Shell().ConnectionPage();
        QVERIFY(!page.HighlightChanges());
        QVERIFY(!Parts(form).Command(CommandId::HighlightChanges)->isChecked());
        QVERIFY(page.TrafficShown());
        QVERIFY(Parts(form).Command(CommandId::TrafficColumns)->isChecked());
        QVERIFY(harness.endpoints->trafficWanted);
        QCOMPARE(Parts(form).ListView->horizontalHeader()->sectionSize(kSentColumn), 155);
        QCOMPARE(extras.FilterField()->text(), QStringLiteral("Büro"));
    }

    void aRealLoopbackConnectionShowsItsTraffic() {
        FormHarness harness(MakeSystemPlatform());
        // ShowTraffic=1 in the page's section turns the traffic columns on from the start.
        if (!WriteFile(harness.SettingsPath(),
                       "[Verbindungen]\nShowTraffic=1\n[MainForm]\nShowByName=0\nShowUDP=0\n")) {
            QFAIL("settings not written");
        }
        // A real listener on loopback and a connected pair, so the system platform reports real
        // counters.
        const OwnedFd listener = testing::ListenTcp(testing::kLoopback1);
        const testing::ConnectedPair pair = testing::ConnectTo(listener.Get());
        constexpr std::size_t kMebibyte = 1048576;
        const std::vector<char> data(kMebibyte, 'k');
        std::vector<char> in(65536);
        std::size_t sent = 0;
        std::size_t received = 0;
        // Sending and receiving happen in one thread without blocking. Reading as it goes keeps
        // the socket buffers from filling up, which would otherwise stall the sends. A failed call
        // (-1) adds nothing.
        while (received < kMebibyte) {
            if (sent < kMebibyte) {
                const ssize_t n =
                    ::send(pair.client.Get(), data.data() + sent, kMebibyte - sent, MSG_DONTWAIT);
                sent += n > 0 ? static_cast<std::size_t>(n) : 0;
            }
            const ssize_t r = ::recv(pair.server.Get(), in.data(), in.size(), MSG_DONTWAIT);
            received += r > 0 ? static_cast<std::size_t>(r) : 0;
        }
        TMainForm& form = harness.Create();
        // Filtering by the client's local port leaves the connection's row, whose sent count is
        // checked below.
        const QString port =
            QString::number(PortNumber(testing::LocalEndpoint(pair.client.Get()).port));
        Parts(form).Extras().FilterField()->setText(port);
        QString text;
        // Refreshes again and again until the sent column shows the full mebibyte, instead of
        // relying on a single read.
        QVERIFY(testing::WaitUntil([&] {
            Parts(form).Execute(Parts(form).actRefresh);
            const QAbstractItemModel& shown = *Parts(form).ListView->model();
            const int row = RowOf(shown, kLocalPortColumn, port);
            text = row < 0 ? QString() : shown.data(shown.index(row, kSentColumn)).toString();
            return text.startsWith(QStringLiteral("1.048.576"));
        }));
        QVERIFY(harness.errors.isEmpty());
    }
};

}  // namespace
}  // namespace konnexa

// Runs the test object's slots through the shared test runner and returns its exit code.
int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::ConnectionExtrasTest>(argc, argv);
}

#include "connection_extras_test.moc"
