/*
 * Checks the single-instance guard on a runtime folder. A first guard owns the folder, and a
 * second guard on the same folder reports the first as running and makes it emit showRequested. It
 * also checks that leftovers of a crashed run are taken over. Two tests start the built program
 * itself, with its runtime and config folders pointed at temporary ones, to check that a second
 * start ends with 0 and writes nothing, and that SIGTERM ends the first with its settings written.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include "app/instance_guard.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

class InstanceGuardTest : public QObject {
    Q_OBJECT

private slots:
    void secondGuardAsksTheFirstToShowItself() {
        QTemporaryDir runtime;
        InstanceGuard first(runtime.path());
        QVERIFY(!first.IsAlreadyRunning());
        // The spy has to exist before the second guard is made, or a request that arrives early
        // would go unseen.
        QSignalSpy asked(&first, &InstanceGuard::showRequested);

        InstanceGuard second(runtime.path());
        QVERIFY(second.IsAlreadyRunning());
        // Waiting runs the event loop, which lets the first guard receive the second's request and
        // emit the signal.
        QVERIFY(asked.wait(10'000));
        QCOMPARE(asked.count(), 1);
    }

    void lockAndSocketOfACrashedRunAreTakenOver() {
        QTemporaryDir runtime;
        // Used here for its lock and socket paths, which the leftover files below are written to.
        InstanceGuard probe(runtime.path());
        // A lock whose process is gone and a socket file nobody listens on.
        QFile lock(probe.LockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock holds a process id, the program name and an empty line, in the shape the guard
        // reads.
        lock.write("2147483646\nkonnexa\n\n");
        lock.close();
        QFile socket(probe.SocketPath());
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        // Despite the stale lock and the dead socket file, the new guard must count as the only
        // instance.
        InstanceGuard guard(runtime.path());
        QVERIFY(!guard.IsAlreadyRunning());
        QSignalSpy asked(&guard, &InstanceGuard::showRequested);
        // Having taken the leftovers over, the guard has to serve a later start the usual way.
        InstanceGuard second(runtime.path());
        QVERIFY(second.IsAlreadyRunning());
        QVERIFY(asked.wait(10'000));
    }

    // The program started a second time: it asks the running instance (played by this test)
    // to show itself, touches no settings and ends with 0.
    void secondStartOfTheProgram() {
        // The path of the built program comes from the build as a macro.
        const QString program = QStringLiteral(KONNEXA_PROGRAM);
        QTemporaryDir runtime;
        QTemporaryDir config;
        InstanceGuard first(runtime.path());
        QVERIFY(!first.IsAlreadyRunning());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);

        QProcess second;
        // Uses the same runtime folder as `first`, so the program finds this test's guard as the
        // running instance.
        second.setProcessEnvironment(Environment(runtime.path(), config.path()));
        QElapsedTimer clock;
        clock.start();
        second.start(program, {});
        QVERIFY(second.waitForStarted(30'000));
        // The request proves the program reached the guard before it ended.
        QVERIFY(asked.wait(30'000));
        QVERIFY(second.waitForFinished(30'000));
        qInfo("second start ended after %lld ms", clock.elapsed());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // An empty config folder shows that the second start wrote no settings.
        QVERIFY(QDir(config.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // Two real instances: the second ends at once; the first ends on SIGTERM like "Konnexa
    // beenden", with its settings written.
    void twoInstancesAndATermination() {
        const QString program = QStringLiteral(KONNEXA_PROGRAM);
        QTemporaryDir runtime;
        QTemporaryDir config;
        const QProcessEnvironment environment = Environment(runtime.path(), config.path());
        // Used here for its SocketPath, which tells when the started program is listening.
        const InstanceGuard paths(runtime.path());

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted(30'000));
        // Polls until the socket file appears, which means the first program is ready to be found
        // by a second.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(paths.SocketPath()), 30'000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForFinished(30'000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // SIGTERM stands in for quitting from the program's own menu.
        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(30'000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        const IniFile settings =
            IniFile::Load((config.path() + QStringLiteral("/konnexa/konnexa.ini")).toStdString())
                .value_or(IniFile());
        // Only the window's section is written, holding an Interval of 1000.
        QCOMPARE(settings.SectionNames(), std::vector<std::string>{"MainForm"});
        QCOMPARE(settings.ReadInteger("MainForm", "Interval", 0), 1000);
    }

private:
    // XDG_RUNTIME_DIR holds the guard's lock and socket, and XDG_CONFIG_HOME holds
    // konnexa/konnexa.ini. The offscreen platform lets the program run without a display.
    static QProcessEnvironment Environment(const QString& runtime, const QString& config) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
};

}  // namespace
}  // namespace konnexa

// A QCoreApplication is enough here, because the tests make no widgets themselves.
QTEST_GUILESS_MAIN(konnexa::InstanceGuardTest)

#include "instance_guard_test.moc"
