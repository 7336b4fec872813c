// What a person does with the connection list through the window: sorting by a column header,
// the close command's state, closing a connection, the view switches and the popup menu.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "app_test_support.h"
#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "monitor/connection_monitor.h"
#include "platform/loopback_sockets.h"
#include "platform/net_admin.h"
#include "platform/platform_error.h"
#include "qt/error_display.h"
#include "qt/message_form.h"
#include "qt/report_model.h"

namespace konnexa {
namespace {

using testing::ColumnTexts;
using testing::Established;
using testing::FormHarness;
using testing::ModalSteps;
using testing::NetAdmin;
using testing::ReadErrorBox;
using testing::RowOf;
using testing::ShownError;
using testing::Snapshot;
using testing::WriteFile;

// The status text that the list shows for an established TCP connection, checked against the
// status cell after a refresh.
const QString kEstablished = QStringLiteral("HERGESTELLT");

// Gives the column's text in the first selected row, or an empty QString when nothing is selected,
// so a comparison with a port fails visibly instead of crashing.
QString SelectedText(const QTableView& view, int column) {
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    return selected.isEmpty() ? QString()
                              : view.model()->data(selected[0].siblingAtColumn(column)).toString();
}

// Clicks the middle of the column's section inside the header viewport, so the header's own click
// handling sorts as a mouse click would; sectionViewportPosition already allows for horizontal
// scrolling.
void ClickHeader(QTableView& view, int column) {
    QHeaderView& header = *view.horizontalHeader();
    const QPoint centre(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                        header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

// The list row of the TCP connection with the key of row; -1 when the list has none.
int RowOfConnection(TMainForm& form, const TcpEndpointRow& row) {
    // A row matches on the local and remote addresses and ports only, not on the state, so a
    // connection stays findable after its state changes.
    const ReportList& list = Parts(form).Monitor().List();
    for (std::size_t index = 0; index < list.Count(); ++index) {
        const ConnectionItemData* record = ConnectionDataOf(list.Row(index));
        if (record != nullptr && record->IsTcp() && record->dwLocalAddr == row.dwLocalAddr &&
            record->dwLocalPort == row.dwLocalPort && record->dwRemoteAddr == row.dwRemoteAddr &&
            record->dwRemotePort == row.dwRemotePort) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// The row must be a valid index of a row that carries connection data, because the result is
// dereferenced without a check.
const ConnectionItemData& RecordAt(TMainForm& form, int row) {
    return *ConnectionDataOf(Parts(form).Monitor().List().Row(static_cast<std::size_t>(row)));
}

// Whether dialog is the program's question whether to close the connection.
bool IsCloseQuestion(QWidget& dialog) {
    // Needs the program's message form with exactly two buttons and the close question in its
    // text; an error box or any other dialog gives false.
    auto* form = qobject_cast<TMessageForm*>(&dialog);
    return form != nullptr && form->Buttons().size() == 2 &&
           form->DialogText().contains(
               QStringLiteral("Soll die Verbindung wirklich getrennt werden?"));
}

// Presses the message dialog's button; ends any other dialog with -1.
void Press(QWidget& dialog, MessageButton button) {
    // The button is looked up by the object name taken from ButtonInfo; a non-message dialog, or
    // one without that button, is ended with -1 so the test cannot stall on it.
    const std::string_view name = ButtonInfo(button).name;
    auto* pressed = dialog.findChild<QPushButton*>(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (qobject_cast<TMessageForm*>(&dialog) != nullptr && pressed != nullptr) {
        pressed->click();
    } else if (auto* other = qobject_cast<QDialog*>(&dialog)) {
        other->done(-1);
    }
}

// Answers the close question with button, noting whether it was that question.
ModalSteps::Step Answer(MessageButton button, bool* wasCloseQuestion = nullptr) {
    // The question is identified before the button is pressed, because pressing ends the dialog.
    return [button, wasCloseQuestion](QWidget& dialog) {
        if (wasCloseQuestion != nullptr) {
            *wasCloseQuestion = IsCloseQuestion(dialog);
        }
        Press(dialog, button);
    };
}

class ConnectionCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void columnClicksSortBothWaysKeepTheSelectionAndMarkTheHeader() {
        FormHarness harness;
        harness.endpoints->PushTcp(
            Snapshot({Established(1, 5000), Established(2, 443), Established(3, 65535)}));
        TMainForm& form = harness.Create();
        // Numbers make the row order a matter of the ports alone, with no lookups involved.
        Parts(form).Shell().Commands().SetChecked(CommandId::ByName, false);  // ports as numbers
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        ReportModel& model = Parts(form).ModelOf(Parts(form).ListView);
        // The tester checks the model's consistency on every reset and move that the sorting
        // causes during this test.
        QAbstractItemModelTester tester(&model);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The selection has to follow the 5000 row as it moves to the middle and then to the
        // bottom; each click below checks that.
        Parts(form).ListView->selectRow(RowOf(model, kLocalPortColumn, QStringLiteral("5000")));

        // Each click is checked for the resulting port order, the header image index of the
        // clicked column, and the shaded column.
        const struct {
            int column;
            QStringList ports;  // local ports from top to bottom afterwards
            int image;          // the clicked column's header image
        } clicks[] = {
            // Padded to five places, the ports sort as numbers; the first click is descending.
            {kLocalPortColumn,
             {QStringLiteral("65535"), QStringLiteral("5000"), QStringLiteral("443")},
             2},
            {kLocalPortColumn,
             {QStringLiteral("443"), QStringLiteral("5000"), QStringLiteral("65535")},
             3},
            // Another column starts descending: 192.0.2.3 first.
            {kRemoteAddressColumn,
             {QStringLiteral("65535"), QStringLiteral("443"), QStringLiteral("5000")},
             2},
        };
        // Clicks through the real header widget, so the same column clicked twice reverses the
        // order.
        for (const auto& click : clicks) {
            ClickHeader(*Parts(form).ListView, click.column);
            QCOMPARE(ColumnTexts(model, kLocalPortColumn), click.ports);
            QCOMPARE(model.HeaderImage(click.column), click.image);
            QCOMPARE(model.ShadedColumn(), click.column);
            QCOMPARE(SelectedText(*Parts(form).ListView, kLocalPortColumn), QStringLiteral("5000"));
        }
        // After the third click, only the remote-address column keeps a header image; the
        // local-port column shows none.
        QCOMPARE(model.HeaderImage(kLocalPortColumn), -1);  // the previous column lost its mark
        QVERIFY(
            !model.headerData(kRemoteAddressColumn, Qt::Horizontal, Qt::DecorationRole).isNull());
        // The selected row is still the established 5000 connection, so closing stays possible
        // after all the sorting.
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
        QVERIFY(harness.errors.isEmpty());
    }

    void closeCommandFollowsTheSelectedRow() {
        FormHarness harness;
        // A listening socket on port 22 with no remote side; its state alone makes it not
        // closable.
        const TcpEndpointRow listening{kTcpStateListen, 0, PortField(22), 0, 0, 0};
        TcpEndpointRow closing = Established(2, 5001);
        closing.dwState = kTcpStateCloseWait;
        // The fake hands out one queued snapshot per refresh: first 22, 5000 and 5001, then 5001
        // in close-wait, then 5000 gone.
        harness.endpoints->PushTcp(
            Snapshot({listening, Established(1, 5000), Established(2, 5001)}));
        // Only the first refresh gets this UDP snapshot, which adds the row for port 53.
        harness.endpoints->PushUdp(UdpEndpointSnapshot{{{0, PortField(53), 0}}, false});
        harness.endpoints->PushTcp(Snapshot({listening, Established(1, 5000), closing}));
        harness.endpoints->PushTcp(Snapshot({listening, closing}));
        TMainForm& form = harness.Create();
        Parts(form).Shell().Commands().SetChecked(CommandId::ByName, false);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        const QAbstractItemModel& model = *Parts(form).ListView->model();
        // Selects by port text and checks that the selection took, so a missing row fails here and
        // not in a later check.
        const auto select = [&](const char* port) {
            Parts(form).ListView->selectRow(
                RowOf(model, kLocalPortColumn, QString::fromLatin1(port)));
            QCOMPARE(SelectedText(*Parts(form).ListView, kLocalPortColumn),
                     QString::fromLatin1(port));
        };

        // At once on selection, without a refresh.
        select("5000");
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
        select("22");  // "ABHÖREN"
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
        select("5001");
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
        // A UDP row disables the command even though it is a connection row.
        select("53");  // UDP
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
        Parts(form).ListView->clearSelection();
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());

        // A refresh that changes the selected row's state, or removes the row.
        select("5001");
        // The second snapshot keeps the 5001 row and the selection on it, but with the close-wait
        // state.
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(SelectedText(*Parts(form).ListView, kStatusColumn),
                 QStringLiteral("SCHLIESSEN_WARTEN"));
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
        select("5000");
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
        // The third snapshot drops the selected 5000 row, so the selection ends up empty.
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(RowOf(model, kLocalPortColumn, QStringLiteral("5000")), -1);
        QVERIFY(Parts(form).ListView->selectionModel()->selectedRows().isEmpty());  // no neighbour
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
    }

    // The rows decide what the question is answered with, whether the selection is lost while it
    // is open, the code the fake closer returns (0 for success), and the expected effects.
    void closeCommand_data() {
        QTest::addColumn<int>("answer");  // a MessageButton; -1 for the close box
        QTest::addColumn<bool>("selectionLostMeanwhile");
        QTest::addColumn<uint>("closerResult");
        QTest::addColumn<bool>("closerCalled");
        QTest::addColumn<bool>("closed");
        // Only Yes with the selection kept reaches the closer; EPERM reaches it but the row stays;
        // No, the close box and a lost selection leave the closer untouched.
        QTest::newRow("yes") << int(MessageButton::Yes) << false << 0u << true << true;
        QTest::newRow("no") << int(MessageButton::No) << false << 0u << false << false;
        QTest::newRow("close box") << -1 << false << 0u << false << false;
        QTest::newRow("selection lost while asking")
            << int(MessageButton::Yes) << true << 0u << false << false;
        QTest::newRow("closing fails")
            << int(MessageButton::Yes) << false << uint(EPERM) << true << false;
    }
    void closeCommand() {
        QFETCH(int, answer);
        QFETCH(bool, selectionLostMeanwhile);
        QFETCH(uint, closerResult);
        QFETCH(bool, closerCalled);
        QFETCH(bool, closed);
        FormHarness harness;
        // The harness's platform holds the fake closer; every call it records returns this result.
        auto& closer = static_cast<testing::FakeConnectionCloser&>(*harness.platform.closer);
        closer.result = closerResult;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000), Established(2, 5001)}));
        TMainForm& form = harness.Create();
        Parts(form).Shell().Commands().SetChecked(CommandId::ByName, false);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        const QAbstractItemModel& model = *Parts(form).ListView->model();
        Parts(form).ListView->selectRow(RowOf(model, kLocalPortColumn, QStringLiteral("5001")));

        bool wasCloseQuestion = false;
        // The only step answers the question; clearing the selection inside it stands for the row
        // going away while the dialog is open.
        const ModalSteps steps({[&](QWidget& dialog) {
            wasCloseQuestion = IsCloseQuestion(dialog);
            if (selectionLostMeanwhile) {
                Parts(form).ListView->clearSelection();  // as a refresh meanwhile may do
            }
            if (answer < 0) {
                dialog.close();
            } else {
                Press(dialog, static_cast<MessageButton>(answer));
            }
        }});
        // trigger returns only after the modal dialog has ended, since the steps run from its
        // nested event loop, so Done can be checked next.
        Parts(form).actCloseConnection->trigger();  // as Ctrl+K, the menu or the button
        QCOMPARE(steps.Done(), 1);
        QCOMPARE(steps.Unexpected(), 0);
        QVERIFY(wasCloseQuestion);

        const int row = RowOf(model, kLocalPortColumn, QStringLiteral("5001"));
        if (closerCalled) {
            QCOMPARE(closer.calls.size(), std::size_t{1});
            QCOMPARE(closer.calls[0],
                     (MibTcpRow{kTcpStateDeleteTcb, AddressFromOctets(10, 0, 0, 1), PortField(5001),
                                AddressFromOctets(192, 0, 2, 2), PortField(443)}));
        } else {
            QVERIFY(closer.calls.empty());
        }
        // A successful close removes the row from the list without waiting for a refresh.
        if (closed) {
            QCOMPARE(row, -1);  // at once, without a refresh
            QCOMPARE(model.rowCount(), 1);
            // Nothing is selected in its place, though the other row is established too.
            QVERIFY(Parts(form).ListView->selectionModel()->selectedRows().isEmpty());
            QVERIFY(!Parts(form).actCloseConnection->isEnabled());
            QVERIFY(harness.errors.isEmpty());
            return;
        }
        // In every other case both rows stay.
        QCOMPARE(model.rowCount(), 2);
        // No, the close box, or a lost selection: nothing was attempted, so the state is unchanged
        // and no error appears.
        if (closerResult == 0) {
            QVERIFY(harness.errors.isEmpty());
            QCOMPARE(RecordAt(form, row).dwState, kTcpStateEstablished);
            return;
        }
        // The system's text for the code; the record waits for the next refresh.
        QCOMPARE(harness.errors,
                 QStringList{QString::fromStdString(SystemErrorText(closerResult))});
        // The failed attempt leaves the record marked with the delete state until the system's
        // table is read again.
        QCOMPARE(RecordAt(form, row).dwState, kTcpStateDeleteTcb);
        // The refresh reads the connection as established again, which also enables the command
        // again.
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(RecordAt(form, row).dwState, kTcpStateEstablished);
        QCOMPARE(model.data(model.index(row, kStatusColumn)).toString(), kEstablished);
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
    }

    void closingAConnectionThatEndedWhileAsking() {
        FormHarness harness;
        auto& closer = static_cast<testing::FakeConnectionCloser&>(*harness.platform.closer);
        // ENOENT stands for a connection that ended between selection and answer.
        closer.result = ENOENT;  // the kernel no longer knows it
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000), Established(2, 5001)}));
        TMainForm& form = harness.Create();
        Parts(form).Shell().Commands().SetChecked(CommandId::ByName, false);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        const QAbstractItemModel& model = *Parts(form).ListView->model();
        Parts(form).ListView->selectRow(RowOf(model, kLocalPortColumn, QStringLiteral("5001")));

        // One step answers Yes; no error dialog appears, because the harness records errors
        // instead of showing them.
        const ModalSteps steps({[&](QWidget& dialog) { Press(dialog, MessageButton::Yes); }});
        Parts(form).actCloseConnection->trigger();
        QCOMPARE(steps.Done(), 1);
        // Said in the program's words, not in the system's "No such file or directory".
        QCOMPARE(harness.errors, QStringList{QStringLiteral("Die Verbindung besteht nicht mehr")});
        // The display adds the final full stop to the recorded text.
        QCOMPARE(ErrorDisplayText(harness.errors[0]),
                 QStringLiteral("Die Verbindung besteht nicht mehr."));
        // The next refresh, which no longer finds it, takes the row away.
        QCOMPARE(model.rowCount(), 2);
        // A snapshot without 5001, as the system would now report.
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(RowOf(model, kLocalPortColumn, QStringLiteral("5001")), -1);
    }

    // A long path keeps its program's name in sight, and the whole path is the cell's hint.
    void aLongProcessPathKeepsItsFileNameInSight() {
        FormHarness harness;
        TcpEndpointRow row = Established(1, 5000);
        // The process id links the connection to the fake process entry added below.
        row.dwOwningPid = 4242;
        harness.endpoints->PushTcp(TcpEndpointSnapshot{{row}, true});
        harness.endpoints->PushUdp(UdpEndpointSnapshot{{}, false});
        std::string path = "/opt";
        // Twelve folders make the path far wider than the process column, so it has to be
        // shortened.
        for (int depth = 0; depth < 12; ++depth) {
            path += "/ordner-" + std::to_string(depth);
        }
        path += "/programm-mit-namen";
        static_cast<testing::FakeProcessSource&>(*harness.platform.processes)
            .Add(4242, {"programm-mit-namen", path});
        TMainForm& form = harness.Create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // Middle elision keeps the end of the path, where the program's name is, in view.
        QCOMPARE(Parts(form).ListView->textElideMode(), Qt::ElideMiddle);

        const QAbstractItemModel& model = *Parts(form).ListView->model();
        const QModelIndex cell = model.index(0, kProcessColumn);
        const QString text = model.data(cell).toString();
        // The cell shows the full path, which elision may shorten only on screen.
        QVERIFY2(text.endsWith(QStringLiteral("/programm-mit-namen")), qPrintable(text));
        // Only the process cell carries a status tip, and it equals the whole path; other cells
        // have none.
        QCOMPARE(model.data(cell, Qt::StatusTipRole).toString(), text);
        QVERIFY(!model.data(model.index(0, kLocalAddressColumn), Qt::StatusTipRole).isValid());

        Parts(form).ListView->scrollTo(cell);
        const QRect shownCell = Parts(form).ListView->visualRect(cell);
        // The visible cell is narrower than the text, so elision really takes place in this test.
        QVERIFY(shownCell.width() < Parts(form).ListView->fontMetrics().horizontalAdvance(text));
        // Hovering shows the cell's status tip in status-bar panel 3; QTRY waits for the event to
        // arrive.
        QTest::mouseMove(Parts(form).ListView->viewport(), shownCell.center());
        QTRY_COMPARE(Parts(form).sbPanels[3]->text(), text);
    }

    void namesSwitchRendersAgainAndSortsAgain() {
        FormHarness harness;
        harness.endpoints->PushTcp(
            Snapshot({Established(1, 5000), Established(2, 5001), Established(3, 5002)}));
        harness.endpoints->PushUdp(UdpEndpointSnapshot{{}, false});
        // Port 443 over TCP is shown as "https" while names are on.
        static_cast<testing::FakeServiceNames&>(*harness.platform.services)
            .Add(443, "TCP", "https");
        TMainForm& form = harness.Create();
        // A fresh settings file leaves names on, so the refresh starts lookups.
        QVERIFY(Parts(form).actByName->isChecked());
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        const QAbstractItemModel& model = *Parts(form).ListView->model();
        // One reverse lookup per remote address, three in all.
        QCOMPARE(harness.resolver->started.size(), std::size_t{3});
        Parts(form).ListViewColumnClick(kRemoteAddressColumn);
        const QStringList numbers = {QStringLiteral("192.0.2.3"), QStringLiteral("192.0.2.2"),
                                     QStringLiteral("192.0.2.1")};
        QCOMPARE(ColumnTexts(model, kRemoteAddressColumn), numbers);
        QCOMPARE(ColumnTexts(model, kRemotePortColumn).first(), QStringLiteral("https"));

        // A name arrives in place; a refresh without new rows does not sort again.
        const auto& started = harness.resolver->started;
        const auto first = std::find_if(started.begin(), started.end(), [](const auto& request) {
            return request.second == AddressFromOctets(192, 0, 2, 1);
        });
        // The answer raises the notification, which wakes the window's event loop; QTRY waits for
        // it.
        QVERIFY(harness.resolver->AnswerAndNotify(first->first, "zz.example"));
        // The name replaces the bottom cell in place; a new sort would have put "zz.example"
        // first, since "z" sorts after "1".
        QTRY_COMPARE(model.data(model.index(2, kRemoteAddressColumn)).toString(),
                     QStringLiteral("zz.example"));
        // The refresh brings no new rows, so the name stays in the bottom row.
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(model.data(model.index(2, kRemoteAddressColumn)).toString(),
                 QStringLiteral("zz.example"));

        // Off: numbers at once.
        QVERIFY(Parts(form).Execute(Parts(form).actByName));
        QVERIFY(!Parts(form).actByName->isChecked());
        QCOMPARE(ColumnTexts(model, kRemoteAddressColumn), numbers);
        QCOMPARE(ColumnTexts(model, kRemotePortColumn).first(), QStringLiteral("443"));
        // Switching off must not leave the monitor flagged as having changed names.
        QVERIFY(!Parts(form).Monitor().NamesChanged);

        // On again: the name received shows without a new request, and the list is sorted
        // again although no row was added.
        QVERIFY(Parts(form).Execute(Parts(form).actByName));
        QCOMPARE(ColumnTexts(model, kRemoteAddressColumn),
                 (QStringList{QStringLiteral("zz.example"), QStringLiteral("192.0.2.3"),
                              QStringLiteral("192.0.2.2")}));
        // The name comes from what was already received; no fourth lookup is started.
        QCOMPARE(harness.resolver->started.size(), std::size_t{3});
    }

    // The popup menu opened over the adapter or routing list must disable the commands that only
    // make sense for connections.
    void popupOnAdapterAndRoutingPagesDisablesTheConnectionCommands() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // The same check runs for the adapter list and for the routing list.
        for (QTableView* list : {Parts(form).lvNIC, Parts(form).lvRouting}) {
            Parts(form).ListView->selectRow(0);
            QVERIFY(Parts(form).actCloseConnection->isEnabled());
            // A list's parent widget is its page, so this switches the tab.
            Parts(form).PageControl1->setCurrentWidget(list->parentWidget());
            // As they were on the connection page: only the popup's own update can correct
            // them now.
            for (QAction* command : {Parts(form).actAllEndpoints, Parts(form).actByName,
                                     Parts(form).actCloseConnection}) {
                Parts(form).Shell().Commands().SetEnabled(*Parts(form).ACL().Find(command), true);
            }
            // Emitting the signal opens the popup as a right click would, without depending on the
            // mouse position.
            emit list->customContextMenuRequested(QPoint(5, 5));
            QVERIFY(Parts(form).PopupMenu1->isVisible());
            QStringList enabled;
            for (const QAction* item : Parts(form).PopupMenu1->actions()) {
                if (!item->isSeparator() && item->isEnabled()) {
                    enabled << item->text();
                }
            }
            // Only these three entries may stay enabled; the connection commands were forced on
            // and must be switched off by the popup's update.
            QCOMPARE(enabled, (QStringList{QStringLiteral("UDP anzeigen\tStrg+U"),
                                           QStringLiteral("IPv6 anzeigen"),
                                           QStringLiteral("Aktualisieren\tF5")}));
            // Closing the menu and returning to the first page prepare the next pass of the loop.
            Parts(form).PopupMenu1->close();
            Parts(form).PageControl1->setCurrentIndex(0);
        }
    }
};

// The window over the system's own seams, on connections the test opens on 127.0.0.1.
class SystemConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void closingARealConnectionRemovesItAndResetsThePeer() {
        if (!NetAdmin::Has()) {
            QSKIP("closing connections needs CAP_NET_ADMIN");
        }
        // The harness over the system's seams leaves the fake pointers null; the connections come
        // from the kernel.
        FormHarness harness(MakeSystemPlatform());
        const OwnedFd listener = testing::ListenTcp(testing::kLoopback1);
        const testing::ConnectedPair pair = testing::ConnectTo(listener.Get());
        const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);
        TMainForm& form = Open(harness, client);
        // Other connections of the machine may be listed too, so only the drop by one is checked.
        const int rows = Parts(form).ListView->model()->rowCount();

        bool wasCloseQuestion = false;
        const ModalSteps steps({Answer(MessageButton::Yes, &wasCloseQuestion)});
        Parts(form).actCloseConnection->trigger();
        QCOMPARE(steps.Done(), 1);
        QVERIFY(wasCloseQuestion);
        QVERIFY(harness.errors.isEmpty());
        QCOMPARE(RowOfConnection(form, client), -1);  // at once
        QCOMPARE(Parts(form).ListView->model()->rowCount(), rows - 1);
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());

        // The peer sees the connection reset, which shows that the system really closed it.
        QCOMPARE(testing::ReceiveError(pair.server.Get()), ECONNRESET);
        // The refresh reads the system's table, which no longer has the connection.
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(RowOfConnection(form, client), -1);
    }

    void withoutThePrivilegeTheSystemsTextIsShownAndTheConnectionStays() {
        // Taken from this thread only, and given back afterwards.
        const bool hadNetAdmin = NetAdmin::Has();
        if (hadNetAdmin) {
            // The privilege is dropped so that the system refuses the close with EPERM.
            QVERIFY(NetAdmin::Drop(false));
        }
        // The guard gives the privilege back even when a failed check leaves the test early.
        const auto restore = qScopeGuard([hadNetAdmin] {
            if (hadNetAdmin) {
                NetAdmin::Raise();
            }
        });
        FormHarness harness(MakeSystemPlatform());
        // The real error display lets the steps see the standard message box and read it.
        harness.realErrorDisplay = true;
        const OwnedFd listener = testing::ListenTcp(testing::kLoopback1);
        const testing::ConnectedPair pair = testing::ConnectTo(listener.Get());
        const TcpEndpointRow client = testing::ClientRow(pair, kTcpStateEstablished);
        TMainForm& form = Open(harness, client);

        ShownError shown;
        // Two dialogs in this order: the close question, then the error box.
        const ModalSteps steps({Answer(MessageButton::Yes), ReadErrorBox(shown)});
        Parts(form).actCloseConnection->trigger();
        QCOMPARE(steps.Done(), 2);
        QCOMPARE(steps.Unexpected(), 0);
        // The shown text is the system's text for EPERM with a full stop added; the caption and
        // icon are checked as well.
        QCOMPARE(shown.text, QString::fromStdString(SystemErrorText(EPERM)) + QLatin1Char('.'));
        QCOMPARE(shown.caption, QStringLiteral("Konnexa"));
        QCOMPARE(shown.icon, QMessageBox::Critical);

        const int row = RowOfConnection(form, client);
        QVERIFY(row >= 0);
        // The row stays, marked with the delete state until the next refresh.
        QCOMPARE(RecordAt(form, row).dwState, kTcpStateDeleteTcb);
        // The server side must not receive an error within 300 ms, unlike the reset in the
        // privileged test.
        QCOMPARE(testing::ReceiveError(pair.server.Get(), std::chrono::milliseconds(300)), -1);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(RecordAt(form, RowOfConnection(form, client)).dwState, kTcpStateEstablished);
    }

private:
    // The window with numbers instead of names (no lookups leave the machine) and without
    // UDP, its connection list read once and the client's side of the connection selected.
    static TMainForm& Open(FormHarness& harness, const TcpEndpointRow& client) {
        // Written before Create, so the window starts with names and UDP off.
        if (!WriteFile(harness.SettingsPath(), "[MainForm]\nShowByName=0\nShowUDP=0\n")) {
            throw std::runtime_error("settings not written");
        }
        TMainForm& form = harness.Create();
        Parts(form).Execute(Parts(form).actRefresh);
        // Selects the client's end, so the close command acts on it.
        Parts(form).ListView->selectRow(RowOfConnection(form, client));
        return form;
    }
};

}  // namespace
}  // namespace konnexa

// Both test classes run in one application whose settings go to a temporary folder; the exit
// status is nonzero if either fails.
int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::ConnectionCommandsTest,
                                      konnexa::SystemConnectionTest>(argc, argv);
}

#include "connection_commands_test.moc"
