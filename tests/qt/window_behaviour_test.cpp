/*
 * Drives the main form through a FormHarness and checks behaviour that only shows with a live
 * window: how a failed refresh and its error display interact with activation events and the
 * refresh timer, that the first showing refreshes once, how stored settings set the options page
 * and the window bounds, whether toolbar, status and statistics texts fit, and which tooltips
 * appear. Each slot builds its own harness and may write a settings file before Create, then
 * inspects the form through Parts. Many checks wait with qWait or QTRY so that queued events,
 * timers and modal loops can run before counts are compared.
 */
#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cerrno>

#include "app_test_support.h"
#include "qt/command_tool_button.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::FormHarness;
using testing::ModalSteps;
using testing::WriteFile;

// What the desktop does when the person comes back to the window from another program.
void ReturnFromAnotherProgram(TMainForm& form) {
    // Mirrors the desktop's order: the application-wide state goes inactive and then active again,
    // and only after that does the window itself receive WindowActivate.
    QApplicationStateChangeEvent away(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &away);
    QApplicationStateChangeEvent back(Qt::ApplicationActive);
    QApplication::sendEvent(qApp, &back);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
}

// Closes the error display with OK; the desktop then gives the main window the focus back.
ModalSteps::Step PressOkAndReturnTo(TMainForm& form) {
    // The returned step receives the open modal widget. A QMessageBox is answered with its Ok
    // button, and any other dialog is simply closed so that its modal loop still ends.
    return [&form](QWidget& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            box->button(QMessageBox::Ok)->click();
        } else {
            dialog.close();
        }
        // The activation is queued with a zero-delay timer so that it reaches the form after the
        // modal loop has returned, the way focus comes back only once the dialog is gone. Sent
        // directly inside the step, it would arrive while the display is still open.
        QTimer::singleShot(0, &form, [&form] {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&form, &activate);
        });
    };
}

// A QtTest object: each private slot runs as one test case, and
// storedBoundsKeepTheWindowOnTheScreen_data supplies the rows for the slot of the same name
// without the suffix.
class WindowBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    // Uses the real modal error box, answered by ModalSteps, together with the stored Action=5 and
    // an ip statistics result of EIO, so that the refresh fails and its failure is shown.
    void closingTheErrorDisplayDoesNotBringItBack() {
        FormHarness harness;
        harness.realErrorDisplay = true;
        QVERIFY(WriteFile(harness.SettingsPath(), "[MainForm]\nAction=5\n"));
        harness.statistics->ip.result = EIO;
        TMainForm& form = harness.Create();

        // Six identical answers leave room beyond the two displays that are expected. A display
        // that came back would then show as a higher Done count instead of leaving a modal box
        // open with nothing to close it.
        std::vector<ModalSteps::Step> presses(6, PressOkAndReturnTo(form));
        const ModalSteps steps(presses);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // 400 ms lets the first refresh, its error box and the queued reactivation from
        // PressOkAndReturnTo all run. Had that reactivation brought the display back, Done would
        // already be 2 here.
        QTest::qWait(400);
        // The first showing's refresh failed once and was shown once.
        QCOMPARE(steps.Done(), 1);
        QCOMPARE(steps.Unexpected(), 0);
        QCOMPARE(Parts(form).RefreshCount, 1);

        // Coming back from another program refreshes, fails and shows it again, once.
        ReturnFromAnotherProgram(form);
        QTest::qWait(400);
        QCOMPARE(steps.Done(), 2);
        QCOMPARE(Parts(form).RefreshCount, 2);

        // The window can be closed.
        QVERIFY(form.close());
        QCOMPARE(harness.terminations, 1);
    }

    // The error display here is a lambda that stays open for 1.3 s with qWait, so its nested event
    // loop gives the 500 ms timer several chances to tick. open and mostOpen count displays that
    // overlap, and each display records TimerBusy just before it returns.
    void timerWaitsUntilTheErrorDisplayHasReturned() {
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(), "[MainForm]\nAutoRefresh=1\nInterval=500\n"));
        int open = 0;
        int mostOpen = 0;
        // Starts true and is only ever ANDed, so a single display that ends while TimerBusy is
        // false turns it false for good.
        bool timerStoppedMeanwhile = true;
        harness.errorDisplay = [&](const QString&) {
            ++open;
            mostOpen = std::max(mostOpen, open);
            // The person reads the message for a while; the display's event loop runs.
            QTest::qWait(1300);
            timerStoppedMeanwhile = timerStoppedMeanwhile && Parts(*harness.form).TimerBusy;
            --open;
        };
        TMainForm& form = harness.Create();
        // From here every endpoint query fails, so each tick's update pass ends in a call to
        // errorDisplay.
        harness.endpoints->fail = true;
        Parts(form).ACLUpdate();  // the update pass starts the timer
        QVERIFY(Parts(form).Timer->isActive());
        // After each display the timer goes on, and the next failed tick is shown again.
        QTRY_VERIFY_WITH_TIMEOUT(harness.errors.size() >= 2, 20000);
        // A peak of 1 shows that no tick opened a second display inside the first one's event
        // loop, even though 500 ms is much shorter than the 1.3 s a display stays open.
        QCOMPARE(mostOpen, 1);
        QVERIFY(timerStoppedMeanwhile);
        // Once the display has returned, the busy flag is released, so the timer is not left
        // blocked.
        QVERIFY(!Parts(form).TimerBusy);

        // A refresh by F5 that fails while the timer's display is open adds no second one.
        harness.errors.clear();
        mostOpen = 0;
        // This display triggers the F5 refresh from inside itself. With the endpoints still
        // failing, that nested refresh fails too.
        harness.errorDisplay = [&](const QString&) {
            ++open;
            mostOpen = std::max(mostOpen, open);
            Parts(form).actRefresh->trigger();
            --open;
        };
        // The outer trigger fails and opens the display, and the display triggers the nested
        // refresh. A peak of 1 and a single recorded error show that the nested failure did not
        // open a display of its own.
        Parts(form).actRefresh->trigger();
        QCOMPARE(mostOpen, 1);
        QCOMPARE(harness.errors.size(), 1);
    }

    // The refresh made at the first showing must not be repeated by the WindowActivate that
    // arrives later, so the count stays at 1 and the first status panel reports it.
    void firstShowingRefreshesOnce() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(50);
        // A desktop with a window manager activates the new window a little later.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activate);
        QTest::qWait(50);
        QCOMPARE(Parts(form).RefreshCount, 1);
        QCOMPARE(Parts(form).sbPanels[0]->text(), QStringLiteral("1 mal Aktualisiert"));
    }

    // Interval=2500 is stored, yet the timer runs with 2000 ms, and the options page shows that
    // same value as slider position 2 and "2 Sekunden". After Destroy the file holds 2000, so the
    // value that is shown, the one the timer runs with and the one saved all agree.
    void startOnTheOptionsPageRunsWithTheIntervalItShows() {
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(),
                          "[MainForm]\nAction=6\nInterval=2500\nLastFile=/tmp/k/log.txt\n"));
        TMainForm& form = harness.Create();
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 6);
        QCOMPARE(Parts(form).TimerInterval(), 2000u);
        // The page shows the values the program runs with.
        QCOMPARE(Parts(form).Edit1->text(), QStringLiteral("/tmp/k/log.txt"));
        QCOMPARE(Parts(form).TrackBar1->value(), 2);
        QCOMPARE(Parts(form).Label1->text(), QStringLiteral("2 Sekunden"));
        // Only once the form is gone is the settings file read back, to see what it saved.
        harness.Destroy();
        const IniFile file =
            IniFile::Load(harness.SettingsPath().toStdString()).value_or(IniFile());
        QCOMPARE(file.ReadInteger("MainForm", "Interval", 0), 2000);
        QCOMPARE(file.ReadInteger("MainForm", "Action", 0), 6);
    }

    // Each row pairs a stored Bounds text with the placement it should give. A null QRect means
    // the exact numbers depend on the screen, so the slot only checks that the window fits the
    // available area and nearly fills it.
    void storedBoundsKeepTheWindowOnTheScreen_data() {
        QTest::addColumn<QByteArray>("bounds");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("huge numbers")
            << QByteArray("99999999;99999999;99999999;99999999;0;") << QRect();
        QTest::newRow("larger than the screen") << QByteArray("0;0;5000;5000;0;") << QRect();
        // A zero width and height fall back to 782x633 at the stored position 10,20.
        QTest::newRow("no size") << QByteArray("10;20;0;0;0;") << QRect(10, 20, 782, 633);
        QTest::newRow("fits") << QByteArray("30;40;900;700;0;") << QRect(30, 40, 900, 700);
    }
    void storedBoundsKeepTheWindowOnTheScreen() {
        QFETCH(QByteArray, bounds);
        QFETCH(QRect, expected);
        FormHarness harness;
        QVERIFY(WriteFile(harness.SettingsPath(), "[MainForm]\nBounds=" + bounds + "\n"));
        TMainForm& form = harness.Create();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect placed(form.pos(), form.size());
        if (expected.isNull()) {
            QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(placed.x())
                                                             .arg(placed.y())
                                                             .arg(placed.width())
                                                             .arg(placed.height())));
            // As large as the screen allows, with room for the frame.
            QVERIFY(placed.width() >= screen.width() - 50);
            QVERIFY(placed.height() >= screen.height() - 50);
        } else {
            QCOMPARE(placed, expected);
        }
    }

    // At 782x633 all six command buttons lie inside the toolbar, and Qt's extension button, found
    // by its object name qt_toolbar_ext_button, is either absent or hidden.
    void toolbarShowsEveryButtonAtTheDesignedSize() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        Parts(form).PageControl1->setCurrentIndex(0);
        form.resize(782, 633);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto buttons = Parts(form).ToolBar1->findChildren<CommandToolButton*>();
        QCOMPARE(buttons.size(), 6);
        for (const CommandToolButton* button : buttons) {
            QVERIFY2(button->isVisible(), qPrintable(button->text()));
            QVERIFY2(Parts(form).ToolBar1->rect().contains(button->geometry()),
                     qPrintable(button->text()));
        }
        auto* overflow =
            Parts(form).ToolBar1->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(overflow == nullptr || !overflow->isVisible());

        // Narrower, the last buttons go to the overflow menu, whose items run their commands.
        form.resize(420, 633);
        // QTRY waits for the relayout that follows the resize; at 420 pixels wide the extension
        // button has to appear and carry a menu.
        QTRY_VERIFY(overflow != nullptr && overflow->isVisible());
        QVERIFY(overflow->menu() != nullptr);
        QMenu& menu = *overflow->menu();
        // Emitting aboutToShow lets the menu be filled as it would be just before opening, without
        // showing a popup that would block the test.
        emit menu.aboutToShow();
        QAction* save = nullptr;
        QAction* refresh = nullptr;
        for (QAction* item : menu.actions()) {
            // The overflow menu shows the entries as every menu does, keys after a tab.
            if (item->text() == QStringLiteral("Verbindungen speichern\tStrg+S")) {
                save = item;
            } else if (item->text() == QStringLiteral("Aktualisieren\tF5")) {
                refresh = item;
            }
        }
        QVERIFY(save != nullptr);
        QVERIFY(refresh != nullptr);
        // Triggering the overflow entry must run the same refresh command, which raises the count
        // by exactly one.
        const int before = Parts(form).RefreshCount;
        refresh->trigger();
        QCOMPARE(Parts(form).RefreshCount, before + 1);
    }

    void textsFitWhereTheyAreShown() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        form.resize(782, 633);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Checking AutoRefresh and running the update pass puts the long text "Automatisch
        // Aktualisieren" into status panel 1.
        Parts(form).Shell().Commands().SetChecked(CommandId::AutoRefresh, true);
        Parts(form).ACLUpdate();
        QLabel& panel = *Parts(form).sbPanels[1];
        QCOMPARE(panel.text(), QStringLiteral("Automatisch Aktualisieren"));
        // The text's advance must fit inside the contents rect once both margins are taken off;
        // QTRY gives the layout time to widen the panel first.
        QTRY_VERIFY(panel.contentsRect().width() - 2 * panel.margin() >=
                    panel.fontMetrics().horizontalAdvance(panel.text()));
        QVERIFY(panel.width() >= 150);  // never narrower than designed
        Parts(form).Shell().Commands().SetChecked(CommandId::AutoRefresh, false);
        Parts(form).ACLUpdate();

        // The statistics page: every caption of its lists shows whole, and the dividers are
        // 3 pixels wide.
        harness.tables->ifTable.rows = {MibIfRow{}};
        // With one interface row stored, the interface command opens page index 5, where all five
        // lists have rows to measure.
        Parts(form).actInterface->trigger();
        QCOMPARE(Parts(form).PageControl1->currentIndex(), 5);
        QCoreApplication::processEvents();
        for (QTableView* list : {Parts(form).lvInt, Parts(form).lvIPstat, Parts(form).lvTCPstat,
                                 Parts(form).lvUDPStat, Parts(form).lvICMPstat}) {
            const QAbstractItemModel& model = *list->model();
            QVERIFY(model.rowCount() > 0);
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString caption = model.data(model.index(row, 0)).toString();
                const int needed = list->fontMetrics().horizontalAdvance(caption);
                // The column needs 6 pixels beyond the text's advance to leave room for the cell's
                // padding. On failure the message names the caption and both widths.
                QVERIFY2(list->columnWidth(0) >= needed + 6,
                         qPrintable(caption + QStringLiteral(" ") +
                                    QString::number(list->columnWidth(0)) + QStringLiteral(" < ") +
                                    QString::number(needed)));
            }
        }
        // The TCP and ICMP counters show all their rows without scrolling once the window has
        // room for the throughput graph beneath them as well.
        auto* counterAndGraph =
            Parts(form).TabSheet6->findChild<QSplitter*>(QStringLiteral("StatisticsAndGraph"));
        QVERIFY(counterAndGraph != nullptr);
        // graphHeight is the graph pane plus the splitter handle. Growing the window by that much
        // gives room for the graph below the counter lists.
        const int graphHeight = counterAndGraph->sizes().at(1) + counterAndGraph->handleWidth();
        QVERIFY(graphHeight > 0);
        form.resize(782, 633 + graphHeight);
        QCoreApplication::processEvents();
        // After the resize, the graph pane has kept at least the height it had before.
        QVERIFY(counterAndGraph->sizes().at(1) >= graphHeight - counterAndGraph->handleWidth());
        for (QTableView* list : {Parts(form).lvTCPstat, Parts(form).lvICMPstat}) {
            // The last row's bottom edge lies within the viewport, so every row is visible without
            // scrolling.
            const int last = list->model()->rowCount() - 1;
            QVERIFY(list->rowViewportPosition(last) + list->rowHeight(last) <=
                    list->viewport()->height());
        }
        for (const QSplitter* splitter : Parts(form).TabSheet6->findChildren<QSplitter*>()) {
            QCOMPARE(splitter->handleWidth(), 3);
        }
        const auto* halves =
            Parts(form).TabSheet6->findChild<QSplitter*>(QStringLiteral("StatisticsHalves"));
        // At this width the first half of StatisticsHalves stays at least 385 pixels wide.
        QVERIFY(halves->sizes().at(0) >= 385);
    }

    void trayIconKeepsItsTooltip() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The notification area's icon is a small window of its own outside the main window.
        QWidget icon;
        icon.setToolTip(QStringLiteral("Konnexa"));
        icon.resize(22, 22);
        icon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        // A ToolTip help event at a point inside the widget, carrying its global position, is what
        // Qt delivers when the pointer rests there.
        QHelpEvent tooltip(QEvent::ToolTip, QPoint(5, 5), icon.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&icon, &tooltip);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Konnexa"));
        // Hidden so that this tooltip cannot still be visible during the check inside the main
        // window.
        QToolTip::hideText();

        // The main window's own widgets still show none.
        Parts(form).ToolBar1->setToolTip(QStringLiteral("Werkzeugleiste"));
        QHelpEvent inWindow(QEvent::ToolTip, QPoint(5, 5),
                            Parts(form).ToolBar1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Parts(form).ToolBar1, &inWindow);
        QCoreApplication::processEvents();
        // Either no tooltip is visible, or the one that is visible is not the toolbar's own text.
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != QStringLiteral("Werkzeugleiste"));
    }
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::WindowBehaviourTest>(argc, argv);
}

#include "window_behaviour_test.moc"
