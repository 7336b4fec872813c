// The connection page grouped by process in the Qt window: the switch shows one spanning line
// per process, keys and clicks open and close them, the sort orders the groups, the filter
// works inside them, and the selection stays on its row through refreshes and the switch back.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include "app_test_support.h"
#include "monitor/connection_columns.h"
#include "qt/connection_extras.h"
#include "qt/connection_filter_model.h"
#include "qt/grouped_lines_model.h"
#include "qt/report_model.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "shell/row_colours.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::FormHarness;
using testing::WriteFile;

constexpr std::uint32_t kSshd = 812;
constexpr std::uint32_t kBrowser = 900;

TcpEndpointRow Owned(TcpEndpointRow row, std::uint32_t pid) {
    row.dwOwningPid = pid;
    return row;
}

// sshd listens on 22 and has one connection; the browser has two.
TcpEndpointSnapshot Rows() {
    const TcpEndpointRow listening{kTcpStateListen, 0, PortField(22), 0, 0, 0};
    return {{Owned(listening, kSshd), Owned(Established(1, 5000), kBrowser),
             Owned(Established(2, 5001), kBrowser), Owned(Established(3, 5002), kSshd)},
            true};
}

class GroupedViewTest : public QObject {
    Q_OBJECT

private:
    // A shown window over the rows, refreshed once, the processes known by name.
    TMainForm& Create(FormHarness& harness) {
        auto& processes = static_cast<testing::FakeProcessSource&>(*harness.platform.processes);
        processes.Add(kSshd, {"sshd", "/usr/sbin/sshd"});
        processes.Add(kBrowser, {"firefox", "/usr/bin/firefox"});
        harness.endpoints->PushTcp(Rows());
        if (!WriteFile(harness.SettingsPath(), "[MainForm]\nShowByName=0\nShowUDP=0\n")) {
            qFatal("settings not written");
        }
        TMainForm& form = harness.Create();
        form.show();
        if (!QTest::qWaitForWindowExposed(&form) || !Parts(form).Execute(Parts(form).actRefresh)) {
            qFatal("window not shown");
        }
        return form;
    }
    static QString Text(const QAbstractItemModel& model, int line, int column = 0) {
        return model.data(model.index(line, column)).toString();
    }
    // The line whose local port is port, or whose group text contains it.
    static int LineOf(const QAbstractItemModel& model, const QString& text) {
        for (int line = 0; line < model.rowCount(); ++line) {
            if (Text(model, line, kLocalPortColumn) == text || Text(model, line).contains(text)) {
                return line;
            }
        }
        return -1;
    }
    static void Select(QTableView& view, int line) {
        view.selectionModel()->setCurrentIndex(
            view.model()->index(line, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static int SelectedLine(const QTableView& view) {
        const QModelIndexList selected = view.selectionModel()->selectedRows();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

private slots:
    void theSwitchShowsGroupLinesThatOpenToTheirRows() {
        FormHarness harness;
        TMainForm& form = Create(harness);
        QTableView& view = *Parts(form).ListView;
        ConnectionExtras& extras = Parts(form).Extras();
        QAction& group = *Parts(form).Command(CommandId::GroupByProcess);
        QCOMPARE(group.text().section(QLatin1Char('\t'), 0, 0),
                 QStringLiteral("Nach Prozess gruppieren"));
        QVERIFY(group.isCheckable());
        QVERIFY(!group.isChecked());

        group.trigger();
        QVERIFY(group.isChecked());
        GroupedLinesModel& lines = extras.LinesModel();
        QCOMPARE(view.model(), &lines);
        QAbstractItemModelTester tester(&lines);
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(Text(lines, 0), QStringLiteral("► 812 /usr/sbin/sshd – 1 Verbindung, 1 abhörend"));
        QCOMPARE(Text(lines, 1), QStringLiteral("► 900 /usr/bin/firefox – 2 Verbindungen"));
        // The text spans the whole line, on the group's grey.
        QCOMPARE(view.columnSpan(0, 0), lines.columnCount());
        const QColor grey = lines.data(lines.index(1, 3), Qt::BackgroundRole).value<QColor>();
        QCOMPARE(grey, QColor(kGroupLineColour.red, kGroupLineColour.green, kGroupLineColour.blue));
        QCOMPARE(extras.RowCountLabel()->text(), QStringLiteral("4 von 4 Zeilen"));

        // A group's line is no connection: the close command goes grey.
        view.setFocus();
        Select(view, 1);
        QVERIFY(!Parts(form).Command(CommandId::CloseConnection)->isEnabled());
        // Enter opens it to its rows, which are the list's own cells.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(lines.rowCount(), 4);
        QCOMPARE(Text(lines, 1).left(1), QStringLiteral("▼"));
        QCOMPARE(Text(lines, 2, kLocalPortColumn), QStringLiteral("5000"));
        QCOMPARE(Text(lines, 3, kLocalPortColumn), QStringLiteral("5001"));
        QCOMPARE(view.columnSpan(2, 0), 1);
        QCOMPARE(lines.data(lines.index(2, 1), Qt::BackgroundRole).value<QColor>(),
                 QColor(kRemoteRowColour.red, kRemoteRowColour.green, kRemoteRowColour.blue));
        // A connection's line enables it as in the flat list.
        Select(view, 2);
        QVERIFY(Parts(form).Command(CommandId::CloseConnection)->isEnabled());
        // Left on a row goes to its group's line, left again closes it.
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(SelectedLine(view), 1);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(lines.rowCount(), 2);

        // A double-click on the text opens the group, a click on its marker closes it.
        const QRect first = view.visualRect(lines.index(0, 0));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(lines.rowCount(), 4);
        QCOMPARE(Text(lines, 1, kLocalPortColumn), QStringLiteral("22"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          QPoint(first.left() + 4, first.center().y()));
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(SelectedLine(view), 0);

        // Back to the flat list, which shows every row again.
        group.trigger();
        QCOMPARE(view.model(), &extras.FilterModel());
        QCOMPARE(view.model()->rowCount(), 4);
        QCOMPARE(view.columnSpan(0, 0), 1);
        QVERIFY(harness.errors.isEmpty());
    }

    void sortFilterAndRefreshWorkInsideTheGroups() {
        FormHarness harness;
        TMainForm& form = Create(harness);
        QTableView& view = *Parts(form).ListView;
        ConnectionExtras& extras = Parts(form).Extras();
        Parts(form).Command(CommandId::GroupByProcess)->trigger();
        GroupedLinesModel& lines = extras.LinesModel();
        QAbstractItemModelTester tester(&lines);
        view.setFocus();
        Select(view, LineOf(lines, QStringLiteral("firefox")));
        QTest::keyClick(&view, Qt::Key_Plus);
        Select(view, LineOf(lines, QStringLiteral("5001")));

        // Sorting by the process column orders the groups; the selection stays on its row.
        Parts(form).ListViewColumnClick(kProcessColumn);
        QTRY_VERIFY(!lines.RebuildPending());
        const int browserFirst = LineOf(lines, QStringLiteral("firefox"));
        const int sshdFirst = LineOf(lines, QStringLiteral("sshd"));
        Parts(form).ListViewColumnClick(kProcessColumn);
        QTRY_VERIFY(!lines.RebuildPending());
        QVERIFY((browserFirst < sshdFirst) !=
                (LineOf(lines, QStringLiteral("firefox")) < LineOf(lines, QStringLiteral("sshd"))));
        QCOMPARE(Text(lines, SelectedLine(view), kLocalPortColumn), QStringLiteral("5001"));

        // A refresh keeps the groups open and the selection on its row.
        harness.endpoints->PushTcp(Rows());
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(lines.rowCount(), 4);
        QCOMPARE(Text(lines, SelectedLine(view), kLocalPortColumn), QStringLiteral("5001"));
        QVERIFY(Parts(form).Command(CommandId::CloseConnection)->isEnabled());

        // The filter leaves out rows and the groups it empties.
        Parts(form).Shell().FilterEdited("5000");
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(Text(lines, 0), QStringLiteral("▼ 900 /usr/bin/firefox – 1 Verbindung"));
        QCOMPARE(Text(lines, 1, kLocalPortColumn), QStringLiteral("5000"));
        QCOMPARE(extras.RowCountLabel()->text(), QStringLiteral("1 von 4 Zeilen"));
        Parts(form).Shell().FilterEdited("");
        QCOMPARE(lines.rowCount(), 4);

        // Back to the flat list with the selected row still selected.
        Select(view, LineOf(lines, QStringLiteral("5001")));
        Parts(form).Command(CommandId::GroupByProcess)->trigger();
        QCOMPARE(view.model(), &extras.FilterModel());
        QCOMPARE(Text(*view.model(), SelectedLine(view), kLocalPortColumn), QStringLiteral("5001"));
        QVERIFY(harness.errors.isEmpty());
    }
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::GroupedViewTest>(argc, argv);
}

#include "grouped_view_test.moc"
