/*
 * Drives the connection monitor's main form through a FormHarness that creates and destroys the
 * form, feeds it endpoint snapshots and resolver answers, and records warnings, errors,
 * terminations and opened files. MainFormTest checks that settings go to and from an INI file, and
 * how refreshes are counted and nested ones dropped. It also covers sorting, selection, page
 * commands, the options page, status-bar hints and the tray behaviour. SettingsPathTest checks how
 * the settings path comes from the config folder and the executable's name, and how error texts
 * get their final period. Most tests must run Create before any Parts access and Destroy before
 * reading the saved file.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "app_test_support.h"
#include "monitor/connection_sort.h"
#include "qt/error_display.h"
#include "qt/report_model.h"
#include "qt/settings_path.h"
#include "support/file_access.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::FormHarness;
using testing::Snapshot;
using testing::WriteFile;

// The permission bits of a file as the system holds them.
unsigned ModeOf(const QString& path) {
    // The mask keeps only the permission, setuid, setgid and sticky bits, so a successful stat can
    // never return ~0u. That value marks a failed stat and matches no mode a test expects.
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777u
                                                                     : ~0u;
}

// A missing or unloadable file gives an empty IniFile, so every read falls back to the default
// passed to it.
IniFile ReadSettings(const FormHarness& harness) {
    return IniFile::Load(harness.SettingsPath().toStdString()).value_or(IniFile());
}

// Each slot builds its own FormHarness. The first slot's expectation of pure defaults shows that a
// new harness starts without a settings file.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    // With no settings file, the form must come up on page 0 with a 1000 ms interval, no log file
    // and only the commands listed here checked.
    void firstStartUsesTheDefaults() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Idle);
        QVERIFY(!Parts(form).sb->isHidden());
        QVERIFY(!Parts(form).Command(CommandId::TrayIcon)->isChecked());
        QVERIFY(Parts(form).actByName->isChecked());
        QVERIFY(Parts(form).actShowUDP->isChecked());
        QVERIFY(Parts(form).actAllEndpoints->isChecked());
        QVERIFY(!Parts(form).actAutoRefresh->isChecked());
        QVERIFY(!Parts(form).actAutosave->isChecked());
        QVERIFY(Parts(form).Command(CommandId::AutoHint)->isChecked());
        QVERIFY(!Parts(form).actAppend->isChecked());
        QCOMPARE(Parts(form).CurrentPage, 0);
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 0);
        QCOMPARE(Parts(form).TimerInterval(), 1000u);
        QVERIFY(Parts(form).LogFileName().isEmpty());
        // The status tip is "Speichern" plus two spaces and then the log file name, so an empty
        // name leaves only the trailing spaces (compare the saved path in
        // settingsSurviveARestart).
        QCOMPARE(Parts(form).actSave->statusTip(), QStringLiteral("Speichern  "));
        QVERIFY(form.windowTitle().startsWith(QStringLiteral("Konnexa Version 1.0 ")));
        QVERIFY(harness.warnings.isEmpty());

        harness.Destroy();
        // Destroy must stop the host exactly once.
        QCOMPARE(harness.host->stops, 1);
        const IniFile file = ReadSettings(harness);
        // Seven widths; the last column's depends on the room the others leave.
        const std::string columns = file.ReadString("MainForm", "ListView_col", "");
        // Six widths are checked literally. Counting seven separators, one after each width, fixes
        // the number of columns while leaving the last width free.
        QVERIFY(columns.starts_with("110;140;100;140;100;140;"));
        QCOMPARE(std::count(columns.begin(), columns.end(), ';'), 7);
        // The whole file is pinned: CRLF line endings, one section, keys in this order, and a
        // blank line closing the section. The default Bounds ends in 0, the normal window state.
        QCOMPARE(file.Text(),
                 "[MainForm]\r\nBounds=199;108;782;633;0;\r\nShowStatusBar=1\r\n"
                 "ShowTrayIcon=0\r\nShowByName=1\r\nShowUDP=1\r\nShowAllEndpoints=1\r\n"
                 "AutoRefresh=0\r\nAutoSave=0\r\nAutoHint=1\r\nAppendFile=0\r\nAction=0\r\n"
                 "Interval=1000\r\nLastFile=\r\nListView_col=" +
                     columns + "\r\n\r\n");
    }

    void settingsSurviveARestart() {
        FormHarness harness;
        {
            TMainForm& form = harness.Create();
            // Position and size are set before Destroy so that the saved Bounds must record them.
            form.move(10, 20);
            form.resize(800, 600);
            Parts(form).actStatusBar->trigger();
            Parts(form).Command(CommandId::TrayIcon)->trigger();
            // SetChecked changes a command's state directly, while trigger toggles it from its
            // default. Between them, every saved flag ends up opposite to its default.
            Parts(form).Shell().Commands().SetChecked(CommandId::ByName, false);
            Parts(form).Shell().Commands().SetChecked(CommandId::ShowUdp, false);
            Parts(form).Shell().Commands().SetChecked(CommandId::AllEndpoints, false);
            Parts(form).Shell().Commands().SetChecked(CommandId::AutoRefresh, true);
            Parts(form).Shell().Commands().SetChecked(CommandId::Autosave, true);
            Parts(form).Command(CommandId::AutoHint)->trigger();
            Parts(form).Shell().Commands().SetChecked(CommandId::Append, true);
            // CurrentPage is assigned directly; after the restart it must come back both as
            // CurrentPage and as the visible tab.
            Parts(form).CurrentPage = 3;
            Parts(form).SetTimerInterval(7000);
            // A path containing a space must come back whole, both in the setting and in the Save
            // command's status tip.
            Parts(form).SetLogFileName(QStringLiteral("/tmp/mit Blank/log.txt"));
            // A changed column width must travel through ListView_col.
            Parts(form).ListView->horizontalHeader()->resizeSection(2, 77);
            harness.Destroy();
        }
        // Bounds is left, top, width, height and a window state, here 0 for a normal window.
        QCOMPARE(ReadSettings(harness).ReadString("MainForm", "Bounds", ""),
                 std::string("10;20;800;600;0;"));

        TMainForm& form = harness.Create();
        QCOMPARE(form.pos(), QPoint(10, 20));
        QCOMPARE(form.size(), QSize(800, 600));
        QVERIFY(Parts(form).sb->isHidden());
        QVERIFY(Parts(form).Command(CommandId::TrayIcon)->isChecked());
        QVERIFY(!Parts(form).actByName->isChecked());
        QVERIFY(!Parts(form).actShowUDP->isChecked());
        QVERIFY(!Parts(form).actAllEndpoints->isChecked());
        QVERIFY(Parts(form).actAutoRefresh->isChecked());
        QVERIFY(Parts(form).actAutosave->isChecked());
        QVERIFY(!Parts(form).Command(CommandId::AutoHint)->isChecked());
        QVERIFY(Parts(form).actAppend->isChecked());
        QCOMPARE(Parts(form).CurrentPage, 3);
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 3);
        QCOMPARE(Parts(form).TimerInterval(), 7000u);
        QCOMPARE(Parts(form).LogFileName(), QStringLiteral("/tmp/mit Blank/log.txt"));
        QCOMPARE(Parts(form).actSave->statusTip(),
                 QStringLiteral("Speichern  /tmp/mit Blank/log.txt"));
        QCOMPARE(Parts(form).ListView->horizontalHeader()->sectionSize(2), 77);
        // The first update pass starts the timer of the automatic refresh.
        Parts(form).ACLUpdate();
        // This passes only because AutoRefresh was saved as checked and the update pass above ran.
        QVERIFY(Parts(form).Timer->isActive());
    }

    void handEditedFileIsReadLikeTheProgramsOwn() {
        FormHarness harness;
        // The file uses LF endings, a comment line, foreign sections, lowercase section and key
        // names, leading spaces and odd values. The form must read all of it like its own output.
        QVERIFY(WriteFile(harness.SettingsPath(),
                          "; written by hand\n"
                          "[Tools]\n"
                          "Editor = vi\n"
                          "[mainform]\n"
                          "  bounds = 10;20;800;600;2;\n"
                          "showstatusbar=0\n"
                          "SHOWUDP=abc\n"
                          "AutoSave=0x10\n"
                          "AutoHint=2\n"
                          "Interval=200\n"
                          "Action=9\n"
                          "ListView_col=50;60\n"
                          "[Zuletzt]\n"
                          "x=1\n"));
        {
            TMainForm& form = harness.Create();
            // The 2 in the state field of Bounds restores a maximised window.
            QVERIFY(form.windowState() & Qt::WindowMaximized);
            QVERIFY(Parts(form).sb->isHidden());
            // "0x10" counts as on, and so does "AutoHint=2"; non-zero values are taken as true.
            QVERIFY(Parts(form).actAutosave->isChecked());
            QVERIFY(Parts(form).Command(CommandId::AutoHint)->isChecked());
            // Action=9 lies beyond the pages, and the form ends up on page 6.
            QCOMPARE(Parts(form).PageControl1->currentIndex(), 6);
            // The columns the file names take its widths, the others keep theirs.
            QCOMPARE(Parts(form).ListView->horizontalHeader()->sectionSize(0), 50);
            QCOMPARE(Parts(form).ListView->horizontalHeader()->sectionSize(1), 60);
            // Column 2 is absent from the two-entry list and keeps its default 100, the third
            // width in the defaults checked by firstStartUsesTheDefaults.
            QCOMPARE(Parts(form).ListView->horizontalHeader()->sectionSize(2), 100);
            harness.Destroy();
        }
        // The maximised window writes its state.
        QVERIFY(ReadSettings(harness).ReadString("MainForm", "Bounds", "").ends_with(";2;"));
    }

    // Bounds far off every screen makes the form fall back to the default position 199;108 while
    // keeping the stored size.
    void placeOffEveryScreenKeepsTheWindowReachable() {
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(), "[MainForm]\nBounds=-50000;-50000;800;600;0;\n"));
        TMainForm& form = harness.Create();
        QCOMPARE(form.pos(), QPoint(199, 108));
        QCOMPARE(form.size(), QSize(800, 600));
    }

    // A settings file the program cannot read must neither be trusted nor replaced.
    void anUnreadableSettingsFileIsNotWrittenOver() {
        FormHarness harness;
        const QString path = harness.SettingsPath();
        const QByteArray content =
            "[Tools]\r\nEditor=vi\r\n\r\n[MainForm]\r\nInterval=1500\r\n\r\n";
        QVERIFY(WriteFile(path, content));
        // An empty permission set leaves the file with mode 0.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        {
            const testing::FilePermissionsApply permissionsApply;
            TMainForm& form = harness.Create();
            // The file's Interval=1500 cannot be read, so the default 1000 applies.
            QCOMPARE(Parts(form).TimerInterval(), 1000u);
            harness.Destroy();
        }
        // After Destroy the mode is still 0, so the file was neither rewritten nor given new
        // permissions.
        QCOMPARE(ModeOf(path), 0u);
        // Read access is granted back only for the test, to compare the bytes with what was
        // written.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // Saving must keep the file's 0600 mode and its foreign sections while adding the form's own
    // keys.
    void theSettingsFileKeepsItsPermissions() {
        FormHarness harness;
        const QString path = harness.SettingsPath();
        QVERIFY(WriteFile(path, "[Tools]\r\nEditor=vi\r\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        harness.Create();
        harness.Destroy();
        QCOMPARE(ModeOf(path), 0600u);
        QCOMPARE(ReadSettings(harness).ReadString("Tools", "Editor", ""), std::string("vi"));
        QCOMPARE(ReadSettings(harness).ReadInteger("MainForm", "Interval", 0), 1000);
    }

    // A failed socket-layer start gives one warning, one termination request and a form that
    // refuses to show.
    void socketLayerFailureWarnsOnceAndEnds() {
        FormHarness harness;
        harness.host->socketLayerStarts = false;
        TMainForm& form = harness.Create();
        QCOMPARE(harness.warnings.size(), 1);
        // The two sentences are separated by two carriage returns, not a line feed.
        QCOMPARE(harness.warnings[0],
                 QStringLiteral("Winsock konnte nicht initialisiert werden.\r\r"
                                "Das Programm muss beendet werden"));
        // ShowMainForm returning false tells the caller not to show the window.
        QVERIFY(!form.ShowMainForm());
        QCOMPARE(harness.terminations, 1);
        harness.Destroy();
        QCOMPARE(harness.host->stops, 1);
        // Even after the failure, Destroy stops the host and writes the settings file.
        QVERIFY(QFileInfo::exists(harness.SettingsPath()));
    }

    // Each accepted refresh adds one to RefreshCount and to panel 0's text. A refresh started
    // inside another one is ignored.
    void refreshesAreCountedAndNestedOnesDropped() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000), Established(2, 5001)}));
        TMainForm& form = harness.Create();
        // Before any refresh, panel 0 holds only the suffix, with no number in front.
        QCOMPARE(Parts(form).sbPanels[0]->text(), QStringLiteral("mal Aktualisiert"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        }
        QCOMPARE(Parts(form).RefreshCount, 3);
        QCOMPARE(Parts(form).sbPanels[0]->text(), QStringLiteral("3 mal Aktualisiert"));
        QCOMPARE(Parts(form).sbPanels[2]->text(), QStringLiteral("Verbindungs Tabelle"));
        QCOMPARE(Parts(form).ListView->model()->rowCount(), 2);
        // Plain refreshes set no sort column; -1 means none, both for the sorting state and for
        // the shaded column.
        QCOMPARE(Parts(form).Sorting().SortColumn(), -1);
        QCOMPARE(Parts(form).ModelOf(Parts(form).ListView).ShadedColumn(), -1);

        // F5 pressed while a refresh lets pending events through: dropped, not counted.
        int nestedAccepted = -1;
        // A zero-delay timer runs only when the outer refresh lets queued events through. The Idle
        // check proves the lambda runs inside that refresh.
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(!Parts(form).Idle);
            Parts(form).Execute(Parts(form).actRefresh);
            nestedAccepted = Parts(form).RefreshCount;
        });
        Parts(form).Execute(Parts(form).actRefresh);
        // 4, not 3, shows that the outer refresh had already counted itself before letting events
        // through, and the nested one added nothing.
        QCOMPARE(nestedAccepted, 4);
        QCOMPARE(Parts(form).RefreshCount, 4);
        QVERIFY(Parts(form).Idle);

        // The first showing refreshes, and so does the return from another program.
        form.show();
        // The refresh on first showing is queued, so the count is polled until it arrives.
        QTRY_COMPARE(Parts(form).RefreshCount, 5);
        // The application becoming inactive and the window then being activated stand for a return
        // from another program. That refresh happens while the event is sent.
        QApplicationStateChangeEvent away(Qt::ApplicationInactive);
        QApplication::sendEvent(qApp, &away);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activate);
        QCOMPARE(Parts(form).RefreshCount, 6);
    }

    void failedRefreshIsShownAndTheCycleGoesOn() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        TMainForm& form = harness.Create();
        // Checking AutoRefresh and then running the update pass starts the timer, as
        // settingsSurviveARestart also shows.
        Parts(form).Shell().Commands().SetChecked(CommandId::AutoRefresh, true);
        Parts(form).ACLUpdate();
        harness.endpoints->fail = true;
        // Invoking the timeout signal runs exactly one tick without waiting for the interval.
        QVERIFY(QMetaObject::invokeMethod(Parts(form).Timer, "timeout"));  // one tick
        QCOMPARE(harness.errors.size(), 1);
        // The harness records the raw text; ErrorDisplayText adds the period only for display.
        QCOMPARE(harness.errors[0], QStringLiteral("Keine Berechtigung"));
        QCOMPARE(ErrorDisplayText(harness.errors[0]), QStringLiteral("Keine Berechtigung."));
        QVERIFY(Parts(form).Idle);
        QVERIFY(!Parts(form).TimerBusy);
        QVERIFY(Parts(form).Timer->isActive());
        // A failed refresh still counts, leaves the page and idle state as they were, and keeps
        // the timer running.
        QCOMPARE(Parts(form).RefreshCount, 1);
        QCOMPARE(Parts(form).CurrentPage, 0);
        QCOMPARE(Parts(form).sbPanels[0]->text(), QStringLiteral("1 mal Aktualisiert"));

        harness.endpoints->fail = false;
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(Parts(form).RefreshCount, 2);
        QCOMPARE(Parts(form).ListView->model()->rowCount(), 1);
    }

    void hostNamesArriveBetweenRefreshes() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(7, 5000)}));
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // The one new remote address starts one name lookup.
        QCOMPARE(harness.resolver->started.size(), std::size_t{1});
        const QAbstractItemModel& model = *Parts(form).ListView->model();
        const QModelIndex remote = model.index(0, 3);
        // Until the name arrives, the remote column shows the numeric address of Established(7,
        // …).
        QCOMPARE(model.data(remote).toString(), QStringLiteral("192.0.2.7"));
        QCOMPARE(model.data(remote, Qt::BackgroundRole).value<QColor>(), QColor(198, 211, 239));

        // The answer is given for the key of the first lookup started.
        QVERIFY(harness.resolver->AnswerAndNotify(harness.resolver->started[0].first,
                                                  "server.example"));
        // The name replaces the address in place once the notification has gone through the event
        // loop.
        QTRY_COMPARE(model.data(remote).toString(), QStringLiteral("server.example"));
        QCOMPARE(Parts(form).RefreshCount, 1);  // shown in place, without a refresh
    }

    void refreshKeepsTheSelectionAndSetsTheCloseCommand() {
        FormHarness harness;
        // A listening row with local port 22 and every other field zero.
        TcpEndpointRow listening{kTcpStateListen, 0, PortField(22), 0, 0, 0};
        harness.endpoints->PushTcp(Snapshot({listening, Established(1, 5000)}));
        // Snapshots are used one per refresh in the order pushed, so the second refresh adds one
        // row.
        harness.endpoints->PushTcp(
            Snapshot({listening, Established(1, 5000), Established(2, 5001)}));
        TMainForm& form = harness.Create();
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(Parts(form).ListView->model()->rowCount(), 2);

        Parts(form).ListView->selectRow(1);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(Parts(form).ListView->model()->rowCount(), 3);
        const QModelIndexList selected = Parts(form).ListView->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // The selection made before the refresh stays on row 1 after a row is added.
        QCOMPARE(selected[0].row(), 1);
        QVERIFY(Parts(form).actCloseConnection->isEnabled());

        Parts(form).ListView->selectRow(0);  // listening: "ABHÖREN"
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // The close command follows the selected row's state, and it is updated by a refresh.
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
        Parts(form).ListView->clearSelection();
        Parts(form).ListView->selectRow(2);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QVERIFY(Parts(form).actCloseConnection->isEnabled());
        Parts(form).ListView->clearSelection();
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        // With nothing selected, the next refresh disables the close command.
        QVERIFY(!Parts(form).actCloseConnection->isEnabled());
    }

    void refreshSortsAgainOnlyWhenRowsWereAdded() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000), Established(2, 5001)}));
        harness.endpoints->PushTcp(
            Snapshot({Established(1, 5000), Established(2, 5001), Established(3, 5002)}));
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000), Established(3, 5002)}));
        // The queue drives the cases in order: two rows, one more, one less, none, then one from
        // empty.
        harness.endpoints->PushTcp(Snapshot({}));
        harness.endpoints->PushTcp(Snapshot({Established(2, 5001)}));
        TMainForm& form = harness.Create();
        Parts(form).Shell().Commands().SetChecked(CommandId::ByName, false);  // ports as numbers
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        ReportModel& model = Parts(form).ModelOf(Parts(form).ListView);
        // Collects the texts of column 2, the local port, from top to bottom.
        const auto ports = [&model] {
            QStringList texts;
            for (int row = 0; row < model.rowCount(); ++row) {
                texts << model.data(model.index(row, 2)).toString();
            }
            return texts;
        };

        Parts(form).ListViewColumnClick(2);  // the local port's header
        // The first click on the header orders the column from high to low.
        QCOMPARE(ports(), QStringList({QStringLiteral("5001"), QStringLiteral("5000")}));

        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));  // a row more: sorted again
        QCOMPARE(ports(), QStringList({QStringLiteral("5002"), QStringLiteral("5001"),
                                       QStringLiteral("5000")}));
        QCOMPARE(model.HeaderImage(2), 2);
        // After the re-sort, column 2 keeps both its header mark and its shading.
        QCOMPARE(model.ShadedColumn(), 2);

        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));  // a row less: not sorted
        QCOMPARE(ports(), QStringList({QStringLiteral("5002"), QStringLiteral("5000")}));

        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));  // emptied
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));  // filled from empty: no sort column
        QCOMPARE(Parts(form).Sorting().SortColumn(), -1);
        QCOMPARE(model.ShadedColumn(), -1);
        QCOMPARE(model.HeaderImage(2), 2);  // the mark stays
    }

    // Page commands refresh their page and change only CurrentPage until the user picks a page or
    // the options page is left.
    void pageCommandsFromTheOptionsPage() {
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(), "[MainForm]\nAction=6\n"));
        TMainForm& form = harness.Create();
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 6);
        // Shortcuts work in the active window; the page of "Action" 6 is refreshed by nothing.
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Page 6 has no refresh of its own, so showing the window counts nothing.
        QCOMPARE(Parts(form).RefreshCount, 0);

        // Alt+2 runs the command for page 2: one refresh, page 2's title in panel 2, while the
        // visible tab stays 6.
        QTest::keyClick(&form, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(Parts(form).RefreshCount, 1);
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 6);  // refreshed behind the options page
        QCOMPARE(Parts(form).sbPanels[2]->text(), QStringLiteral("IP Address Tabelle"));
        QCOMPARE(Parts(form).CurrentPage, 2);

        // The user chooses a page: it is refreshed and shown.
        Parts(form).PageControl1->setCurrentIndex(3);
        // Picking a tab by hand refreshes that page once and makes it current.
        QCOMPARE(Parts(form).RefreshCount, 2);
        QCOMPARE(Parts(form).CurrentPage, 3);
        QCOMPARE(Parts(form).sbPanels[2]->text(), QStringLiteral("NIC Tabelle"));

        // From page 3 a page command brings its own page to the front.
        QVERIFY(Parts(form).Execute(Parts(form).actRoute));
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 4);
        QCOMPARE(Parts(form).CurrentPage, 4);
        // FindPageAction gives the page command's index in ACL, 16 for page 4, whose action is
        // actRoute. Page 6 has no command and gives -1.
        QCOMPARE(Parts(form).FindPageAction(4), 16);
        QCOMPARE(Parts(form).ACL().At(16).action, Parts(form).actRoute);
        QCOMPARE(Parts(form).FindPageAction(6), -1);
    }

    void toolbarAndCheckBoxesShowTheCommandsStates() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        // The toolbar and the check boxes show the commands' states.
        auto* byName =
            Parts(form).ToolBar1->findChild<QToolButton*>(QStringLiteral("actByNameButton"));
        QVERIFY(byName != nullptr);
        QVERIFY(byName->isChecked());
        auto* udp =
            Parts(form).ToolBar1->findChild<QToolButton*>(QStringLiteral("actShowUDPButton"));
        // The UDP button shows its command without being checkable, unlike the ByName button.
        QVERIFY(!udp->isCheckable());
        Parts(form).PageControl1->setCurrentIndex(3);
        Parts(form).ACLUpdate();
        // On page 3 the update pass disables ByName, and the toolbar button follows.
        QVERIFY(!byName->isEnabled());

        // Panel 1 follows the automatic refresh, the status bar command its visibility.
        QCOMPARE(Parts(form).sbPanels[1]->text(), QString());
        // The check box toggles AutoRefresh and starts the timer at once, with no update pass
        // needed.
        Parts(form).CheckBox1->click();
        QVERIFY(Parts(form).actAutoRefresh->isChecked());
        QVERIFY(Parts(form).CheckBox1->isChecked());
        QVERIFY(Parts(form).Timer->isActive());
        Parts(form).ACLUpdate();
        // Panel 1's text only changes when the update pass runs.
        QCOMPARE(Parts(form).sbPanels[1]->text(), QStringLiteral("Automatisch Aktualisieren"));
        Parts(form).actStatusBar->trigger();
        QVERIFY(Parts(form).sb->isHidden());
        Parts(form).ACLUpdate();
        // The status bar command's checked state catches up with the hidden bar in the update
        // pass.
        QVERIFY(!Parts(form).actStatusBar->isChecked());
    }

    void menusRunTheUpdatePassBeforeTheyOpen() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        Parts(form).PageControl1->setCurrentIndex(4);
        // Nothing ran the pass since the page changed.
        Parts(form).Shell().Commands().SetEnabled(CommandId::ByName, true);
        // The second top-level menu entry must be the View menu.
        QMenu* viewMenu = form.menuBar()->actions().at(1)->menu();
        QCOMPARE(viewMenu->title(), QStringLiteral("&Ansicht"));
        // Emitting aboutToShow directly stands in for opening the menu; the pass it runs disables
        // ByName on page 4.
        QMetaObject::invokeMethod(viewMenu, "aboutToShow");
        QVERIFY(!Parts(form).actByName->isEnabled());
    }

    void trackBar_data() {
        QTest::addColumn<uint>("interval");
        QTest::addColumn<int>("position");
        QTest::addColumn<uint>("afterwards");
        // An interval of 2500 ms maps to slider position 2 and is reset to 2000 ms: whole seconds,
        // rounded down.
        QTest::newRow("2500") << 2500u << 2 << 2000u;
    }
    void trackBar() {
        QFETCH(uint, interval);
        QFETCH(int, position);
        QFETCH(uint, afterwards);
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(),
                          "[MainForm]\nAction=1\nInterval=" + QByteArray::number(interval) + "\n"));
        TMainForm& form = harness.Create();
        // Until the options page is shown, the slider keeps its initial value 1.
        QCOMPARE(Parts(form).TrackBar1->value(), 1);
        // Showing page 6 sets the slider from the interval and rewrites the interval from the
        // slider.
        Parts(form).PageControl1->setCurrentIndex(6);
        QCOMPARE(Parts(form).TrackBar1->value(), position);
        QCOMPARE(Parts(form).TimerInterval(), afterwards);
        QCOMPARE(Parts(form).Label1->text(),
                 QString::number(position) + QStringLiteral(" Sekunden"));

        // Moving the slider to 7 sets the label to "7 Sekunden" and the interval to 7000 ms.
        Parts(form).TrackBar1->setValue(7);
        QCOMPARE(Parts(form).Label1->text(), QStringLiteral("7 Sekunden"));
        QCOMPARE(Parts(form).TimerInterval(), 7000u);
    }

    void optionsPanelStaysCentred() {
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(), "[MainForm]\nAction=6\nLastFile=/tmp/k.log\n"));
        TMainForm& form = harness.Create();
        QCOMPARE(Parts(form).Edit1->text(), QStringLiteral("/tmp/k.log"));
        form.show();
        for (const QSize size : {QSize(900, 700), QSize(400, 300)}) {
            form.resize(size);
            // Waits until the options page has been laid out with a real width.
            QTRY_COMPARE(Parts(form).TabSheet8->size().width() > 0, true);
            QCoreApplication::processEvents();
            const QSize page = Parts(form).TabSheet8->size();
            // The panel is 641 by 361 and is centred by integer halving. A page 400 wide gives
            // (400 - 641) / 2 = -120.
            QCOMPARE(Parts(form).Panel1->x(), (page.width() - 641) / 2);
            QCOMPARE(Parts(form).Panel1->y(), (page.height() - 361) / 2);
        }
        // The last size, 400 by 300, is smaller than the panel, so its left edge lies off the
        // page.
        QVERIFY(Parts(form).Panel1->x() < 0);  // smaller than the panel: overlaps both edges
        const QList<QWidget*> order = {Parts(form).TrackBar1, Parts(form).CheckBox1,
                                       Parts(form).Edit1,     Parts(form).Button1,
                                       Parts(form).CheckBox2, Parts(form).CheckBox3};
        QList<QWidget*> tabbed = {Parts(form).TrackBar1};
        // Walks the focus chain from TrackBar1 and keeps the widgets that take tab focus, until as
        // many have been collected as are expected.
        for (QWidget* next = Parts(form).TrackBar1->nextInFocusChain();
             tabbed.size() < order.size(); next = next->nextInFocusChain()) {
            if (next->focusPolicy() & Qt::TabFocus) {
                tabbed << next;
            }
        }
        QCOMPARE(tabbed, order);
    }

    void hintsGoToPanelThreeOnly() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        auto* button = Parts(form).ToolBar1->findChild<QToolButton*>(
            QStringLiteral("actCloseConnectionButton"));
        // A toolbar button's status tip carries its shortcut in brackets.
        QCOMPARE(button->statusTip(), QStringLiteral("Verbindung trennen (Strg+K)"));
        // Sends a status tip event to the button, as hovering does.
        const auto hover = [&](const QString& tip) {
            QStatusTipEvent event(tip);
            QApplication::sendEvent(button, &event);
        };
        hover(QStringLiteral("Erster"));
        QCOMPARE(Parts(form).sbPanels[3]->text(), QStringLiteral("Erster"));
        // Hints go to panel 3 only; the status bar's own message stays empty.
        QVERIFY(Parts(form).sb->currentMessage().isEmpty());

        // With AutoHint off, a hint leaves panel 3 unchanged.
        Parts(form).Command(CommandId::AutoHint)->trigger();
        hover(QStringLiteral("Zweiter"));
        QCOMPARE(Parts(form).sbPanels[3]->text(), QStringLiteral("Erster"));
        Parts(form).Command(CommandId::AutoHint)->trigger();
        // With AutoHint back on but the status bar hidden, a hint still leaves panel 3 unchanged.
        Parts(form).actStatusBar->trigger();
        hover(QStringLiteral("Dritter"));
        QCOMPARE(Parts(form).sbPanels[3]->text(), QStringLiteral("Erster"));

        // No tooltips, even where a widget has one.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The label is owned by TabSheet1 and is deleted with it.
        auto* withTip = new QLabel(QStringLiteral("x"), Parts(form).TabSheet1);
        withTip->setToolTip(QStringLiteral("Tipp"));
        withTip->show();
        QHelpEvent tooltip(QEvent::ToolTip, QPoint(1, 1), withTip->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(withTip, &tooltip);
        QCoreApplication::processEvents();
        // Even a widget with its own tooltip shows none.
        QVERIFY(!QToolTip::isVisible());
    }

    void trayStateTable() {
        FormHarness harness;
        // Create(true) sets up the case with a notification area, the counterpart of the false
        // used in withoutANotificationAreaTheWindowOnlyMinimises.
        TMainForm& form = harness.Create(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Tray option off: the close box ends the program, minimising keeps the window.
        form.showMinimized();
        QVERIFY(!Parts(form).TrayIcon1->isVisible());
        // Gives the toolkit a moment in which the window could have been hidden.
        QTest::qWait(20);
        QVERIFY(!form.isHidden());
        form.showNormal();
        // Without the tray option, close is accepted and asks the program to end once.
        QVERIFY(form.close());
        QCOMPARE(harness.terminations, 1);

        // Tray option on: the close box hides the window in the notification area.
        form.show();
        Parts(form).Command(CommandId::TrayIcon)->trigger();
        // With the tray option on, close is refused and the window is minimised instead.
        QVERIFY(!form.close());
        QVERIFY(form.isMinimized());
        // Once the toolkit has finished minimising.
        QTRY_VERIFY(Parts(form).TrayIcon1->isVisible());
        QTRY_VERIFY(form.isHidden());
        QCOMPARE(Parts(form).TrayIcon1->toolTip(), QStringLiteral("Konnexa"));
        QCOMPARE(harness.terminations, 1);

        // A click on the icon brings it back and refreshes once.
        const int refreshes = Parts(form).RefreshCount;
        // Emitting activated with Trigger simulates a click on the tray icon.
        emit Parts(form).TrayIcon1->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!form.isHidden());
        QVERIFY(!form.isMinimized());
        QTRY_VERIFY(!Parts(form).TrayIcon1->isVisible());
        // Coming back from the tray refreshes exactly once.
        QCOMPARE(Parts(form).RefreshCount, refreshes + 1);

        // A second start of the program finds the window in the notification area too.
        QVERIFY(!form.close());
        QTRY_VERIFY(form.isHidden());
        // ShowFromOutside stands for a second start of the program and restores the window just as
        // a click on the icon does.
        form.ShowFromOutside();
        QVERIFY(!form.isHidden());
        QVERIFY(!form.isMinimized());
        QTRY_VERIFY(!Parts(form).TrayIcon1->isVisible());

        // "Konnexa beenden" ends the program also with the tray option on.
        Parts(form).actTerminate->trigger();
        // The Terminate command ends the program even though close is redirected to the tray.
        QCOMPARE(harness.terminations, 2);
        harness.Destroy();
        // The tray option must be saved as on.
        QVERIFY(ReadSettings(harness).ReadBool("MainForm", "ShowTrayIcon", false));
    }

    void withoutANotificationAreaTheWindowOnlyMinimises() {
        FormHarness harness;
        // Create(false) covers the case without a notification area: closing only minimises, the
        // window stays visible and no icon appears.
        TMainForm& form = harness.Create(false);
        form.show();
        Parts(form).Command(CommandId::TrayIcon)->trigger();
        QVERIFY(!form.close());
        QVERIFY(form.isMinimized());
        QTest::qWait(20);
        QVERIFY(!form.isHidden());
        QVERIFY(!Parts(form).TrayIcon1->isVisible());
        // Refusing to close must not request termination.
        QCOMPARE(harness.terminations, 0);

        // A second start brings it back.
        form.ShowFromOutside();
        QVERIFY(!form.isMinimized());
        QVERIFY(form.isVisible());
    }

    void helpMenuOpensFolderAndSettingsFile() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        Parts(form).Command(CommandId::IniFile)->trigger();
        Parts(form).Command(CommandId::ProgramFolder)->trigger();
        // Files are opened in trigger order: the settings file, then the program's folder.
        QCOMPARE(harness.opened,
                 QStringList({harness.SettingsPath(), QCoreApplication::applicationDirPath()}));
    }
};

// Checks the path logic on fixed inputs and, through the no-argument overload, on the real
// environment.
class SettingsPathTest : public QObject {
    Q_OBJECT

private slots:
    void pathFollowsTheExecutableName() {
        // The arguments are the config folder, the executable's path and its folder. The file sits
        // in a folder named like the executable, and the file is named the same way.
        QCOMPARE(SettingsFilePath(QStringLiteral("/home/u/.config"),
                                  QStringLiteral("/usr/bin/konnexa"), QStringLiteral("/usr/bin")),
                 QStringLiteral("/home/u/.config/konnexa/konnexa.ini"));
        // A trailing slash on the config folder is not doubled, and the base name ends at the
        // first dot: "my.tool.bin" gives "my".
        QCOMPARE(SettingsFilePath(QStringLiteral("/home/u/.config/"),
                                  QStringLiteral("/opt/my.tool.bin"), QStringLiteral("/opt")),
                 QStringLiteral("/home/u/.config/my/my.ini"));
        // A name without a dot is taken whole; one that starts with a dot names nothing.
        QCOMPARE(SettingsFilePath(QStringLiteral("/home/u/.config"),
                                  QStringLiteral("/opt/k/konnexa-dev"), QStringLiteral("/opt/k")),
                 QStringLiteral("/home/u/.config/konnexa-dev/konnexa-dev.ini"));
        // A name starting with a dot gives an empty base, which is replaced by "konnexa".
        QCOMPARE(SettingsFilePath(QStringLiteral("/home/u/.config"), QStringLiteral("/opt/k/.k"),
                                  QStringLiteral("/opt/k")),
                 QStringLiteral("/home/u/.config/konnexa/konnexa.ini"));
        // Only a relative config folder is taken from the program's folder.
        QCOMPARE(SettingsFolder(QStringLiteral("conf"), QStringLiteral("/opt/k/konnexa"),
                                QStringLiteral("/opt/k")),
                 QStringLiteral("/opt/k/conf/konnexa"));

        // The variable is saved so that it can be put back after the test.
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // The no-argument overload takes XDG_CONFIG_HOME and the running executable's file name.
        QCOMPARE(SettingsFilePath(), config.path() + QLatin1Char('/') + base + QLatin1Char('/') +
                                         base + QStringLiteral(".ini"));
        qputenv("XDG_CONFIG_HOME", before);
    }

    void withoutHomeTheUserDatabaseNamesTheFolder() {
        const QByteArray home = qgetenv("HOME");
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        // Both variables are cleared so that only the user database can supply the home folder.
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        const QString path = SettingsFilePath();
        // The environment is restored before any check, since a failing check returns early.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", configHome);

        // The expected home comes from the user database entry of the current user.
        const passwd* user = getpwuid(getuid());
        QVERIFY(user != nullptr);
        QString expected = QString::fromLocal8Bit(user->pw_dir);
        // A trailing slash is added so that ".config/" joins the home folder correctly.
        if (!expected.endsWith(QLatin1Char('/'))) {
            expected += QLatin1Char('/');
        }
        QVERIFY2(path.startsWith(expected + QStringLiteral(".config/")), qPrintable(path));

        // With no config folder at all there is no settings file.
        QCOMPARE(SettingsFilePath(QString(), QStringLiteral("/usr/bin/konnexa"),
                                  QStringLiteral("/usr/bin")),
                 QString());
    }

    void errorTextsEndWithAPeriod() {
        // ErrorDisplayText adds a period unless the text already ends in ".", "!" or ")". Empty
        // text stays empty.
        QCOMPARE(ErrorDisplayText(QStringLiteral("Zugriff verweigert")),
                 QStringLiteral("Zugriff verweigert."));
        QCOMPARE(ErrorDisplayText(QStringLiteral("Fertig.")), QStringLiteral("Fertig."));
        QCOMPARE(ErrorDisplayText(QStringLiteral("Was!")), QStringLiteral("Was!"));
        QCOMPARE(ErrorDisplayText(QStringLiteral("(a)")), QStringLiteral("(a)"));
        // A non-ASCII final letter still gets the period.
        QCOMPARE(ErrorDisplayText(QStringLiteral("Größe")), QStringLiteral("Größe."));
        QCOMPARE(ErrorDisplayText(QString()), QString());
    }
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    // Runs both test classes with the command-line arguments and returns their combined result.
    return konnexa::testing::RunTests<konnexa::MainFormTest, konnexa::SettingsPathTest>(argc, argv);
}

#include "main_form_test.moc"
