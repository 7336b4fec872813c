// The window in a real Wayland session (scripts/on-weston): it starts natively, refreshes,
// only minimises without a notification area, and a second start of the program ends while
// the first goes on. With KONNEXA_SHOTS naming a folder, the window and the compositor's
// screen are saved there as PNGs.
#include <signal.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app_test_support.h"
#include "support/ini_file.h"

namespace konnexa {

namespace {

constexpr int kWait = 20'000;

using testing::Established;
using testing::FormHarness;
using testing::Snapshot;

// The folder for screenshots; empty when none are wanted.
QString ShotsFolder() {
    return QFile::decodeName(qgetenv("KONNEXA_SHOTS"));
}

// The window as it draws itself, and the compositor's whole screen, under `name`.
void SaveShots(QWidget& window, const QString& name) {
    const QString folder = ShotsFolder();
    if (folder.isEmpty()) {
        return;
    }
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window.grab().save(QDir(folder).filePath(name + QStringLiteral("-window.png"))));
    if (QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")).isEmpty()) {
        return;
    }
    QTemporaryDir shot;
    QProcess screenshooter;
    screenshooter.setWorkingDirectory(shot.path());
    screenshooter.start(QStringLiteral("weston-screenshooter"), {});
    // The compositor answers while this program's event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(screenshooter.state() == QProcess::NotRunning, kWait);
    const QStringList taken = QDir(shot.path()).entryList({QStringLiteral("*.png")});
    QVERIFY2(taken.size() == 1, screenshooter.readAllStandardError().constData());
    const QString target = QDir(folder).filePath(name + QStringLiteral("-screen.png"));
    QFile::remove(target);
    QVERIFY(QFile::copy(QDir(shot.path()).filePath(taken.first()), target));
}

}  // namespace

class WaylandWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void theWindowStartsAndRefreshes() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000), Established(2, 5001)}));
        TMainForm& form = harness.Create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, kWait));
        // The first showing's refresh.
        QTRY_COMPARE_WITH_TIMEOUT(Parts(form).RefreshCount, 1, kWait);
        QVERIFY(Parts(form).Execute(Parts(form).actRefresh));
        QCOMPARE(Parts(form).RefreshCount, 2);
        QCOMPARE(Parts(form).ListView->model()->rowCount(), 2);
        QCOMPARE(Parts(form).sbPanels[0]->text(), QStringLiteral("2 mal Aktualisiert"));
        QVERIFY(harness.errors.isEmpty());
        QTest::qWait(300);  // drawn
        SaveShots(form, QStringLiteral("refreshed"));
    }

    // Without a notification area (no session bus here), the tray option leaves the window
    // reachable: the close box minimises it and the option's hint says why.
    void withoutANotificationAreaTheCloseBoxMinimises() {
        FormHarness harness;
        TMainForm& form = harness.Create(std::nullopt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, kWait));
        QAction* option = Parts(form).Command(CommandId::TrayIcon);
        option->trigger();
        QVERIFY(option->isChecked());
        QVERIFY2(option->statusTip().contains(QStringLiteral("keinen Infobereich")),
                 qPrintable(option->statusTip()));
        // As the status bar shows it when the mouse is on the menu entry.
        option->showStatusText(&form);
        QTRY_VERIFY(Parts(form).sbPanels[3]->text().contains(QStringLiteral("keinen Infobereich")));
        SaveShots(form, QStringLiteral("no-notification-area"));

        QVERIFY(!form.close());
        // Asked to minimise; the compositor does not say whether it did, so the toolkit's
        // state is no proof either way.
        QVERIFY(form.isMinimized());
        QTest::qWait(300);
        QVERIFY(!form.isHidden());
        QVERIFY(!Parts(form).TrayIcon1->isVisible());
        QCOMPARE(harness.terminations, 0);
        SaveShots(form, QStringLiteral("closed-without-notification-area"));

        // A second start brings it back.
        form.ShowFromOutside("stale-token", {});
        QVERIFY(!form.isMinimized());
        QVERIFY(form.isVisible());
        harness.Destroy();
    }

    // The program itself, twice, on one settings file: the second start (with a token that
    // is no longer valid) ends at once, the first goes on, and at its end the stored place is
    // written back, as the compositor never told it where the window was.
    void aSecondStartOfTheProgramEnds() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString settings = config.filePath(QStringLiteral("konnexa/konnexa.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[MainForm]\r\nBounds=640;300;900;500;0;\r\n");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        first.start(QStringLiteral(KONNEXA_PROGRAM), {});
        QVERIFY(first.waitForStarted(kWait));
        // Up once the lock beside the settings file names its socket.
        const auto listening = [&settings] {
            QFile lock(settings + QStringLiteral(".lock"));
            return lock.open(QIODevice::ReadOnly) && lock.readAll().endsWith('\n');
        };
        QTRY_VERIFY_WITH_TIMEOUT(listening() || first.state() == QProcess::NotRunning, kWait);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("stale-token"));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(KONNEXA_PROGRAM), {});
        QVERIFY(second.waitForFinished(kWait));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTest::qWait(500);  // the first has shown itself
        QCOMPARE(first.state(), QProcess::Running);

        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(kWait));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        const QByteArray said = first.readAllStandardError();
        const IniFile written = IniFile::Load(settings.toStdString()).value_or(IniFile());
        const std::string bounds = written.ReadString("MainForm", "Bounds", "");
        QVERIFY2(bounds.starts_with("640;300;900;500;"), bounds.c_str());
        QVERIFY2(!said.contains("Konnexa:"), said.constData());
    }
};

}  // namespace konnexa

int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::WaylandWindowTest>(argc, argv);
}

#include "wayland_window_test.moc"
