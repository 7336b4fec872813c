#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/instance_lock.h"
#include "qt/instance_guard.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

constexpr int kWait = 30'000;

// The owner of a path and whether anyone but the owner may enter or read it.
struct Ownership {
    uid_t owner = 0;
    bool privateToOwner = false;
};

Ownership OwnershipOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return {static_cast<uid_t>(-1), false};
    }
    return {status.st_uid, (status.st_mode & 077) == 0};
}

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                  QDir::System);
}

bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class InstanceGuardTest : public QObject {
    Q_OBJECT

private slots:
    // Every case runs with its own runtime, temporary and current folder, so that nothing
    // lands in the user's own.
    void init() {
        runtime_ = std::make_unique<QTemporaryDir>();
        temporary_ = std::make_unique<QTemporaryDir>();
        current_ = std::make_unique<QTemporaryDir>();
        config_ = std::make_unique<QTemporaryDir>();
        cache_ = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime_->isValid() && temporary_->isValid() && current_->isValid() &&
                config_->isValid() && cache_->isValid());
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        savedTemporary_ = qgetenv("TMPDIR");
        savedCache_ = qgetenv("XDG_CACHE_HOME");
        savedCurrent_ = QDir::currentPath();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
        qputenv("TMPDIR", QFile::encodeName(temporary_->path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(CacheHome()));
        QVERIFY(QDir::setCurrent(current_->path()));
    }

    void cleanup() {
        QDir::setCurrent(savedCurrent_);
        Restore("XDG_RUNTIME_DIR", savedRuntime_);
        Restore("TMPDIR", savedTemporary_);
        Restore("XDG_CACHE_HOME", savedCache_);
        // Folders handed to another user in a case must be removable again.
        for (const QString& path : {runtime_->path(), temporary_->path()}) {
            [[maybe_unused]] const int changed =
                ::chown(QFile::encodeName(path).constData(), ::geteuid(), ::getegid());
        }
        runtime_.reset();
        temporary_.reset();
        current_.reset();
        config_.reset();
        cache_.reset();
    }

    void secondGuardAsksTheFirstToShowItself() {
        InstanceGuard first;
        QVERIFY(!first.IsAlreadyRunning());
        QCOMPARE(QFileInfo(first.LockPath()).absolutePath(), runtime_->path());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);

        InstanceGuard second;
        QVERIFY(second.IsAlreadyRunning());
        QVERIFY(asked.wait(kWait));
        QCOMPARE(asked.count(), 1);
    }

    // Whatever an earlier run left behind, a lock nobody holds is taken over, and the guard
    // then works as ever.
    void leftOversOfAnEarlierRunAreTakenOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("unreadable");

        QByteArray noise(512, '\0');
        QRandomGenerator generator(20261213);
        for (char& byte : noise) {
            byte = static_cast<char>(generator.bounded(256));
        }
        QTest::newRow("lock of a process that has gone")
            << QByteArray("2147483646\nkonnexa\n\n") << false << false;
        QTest::newRow("empty lock file") << QByteArray() << false << false;
        QTest::newRow("random bytes") << noise << false << false;
        QTest::newRow("lock written under another host name")
            << QByteArray::number(::getpid()) + "\nkonnexa\nelsewhere.invalid\n"
            << false << false;
        QTest::newRow("unreadable lock file") << QByteArray("1\n") << false << true;
        QTest::newRow("a folder where the lock belongs") << QByteArray() << true << false;
    }

    void leftOversOfAnEarlierRunAreTakenOver() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(bool, unreadable);
        const QString lockPath = runtime_->filePath(QStringLiteral("Konnexa.lock"));
        if (folder) {
            QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
        } else {
            QVERIFY(WriteFile(lockPath, content));
            if (unreadable) {
                QVERIFY(QFile::setPermissions(lockPath, {}));
            }
        }
        // A socket file nobody listens on.
        QVERIFY(WriteFile(runtime_->filePath(QStringLiteral("Konnexa.socket")), {}));

        InstanceGuard first;
        QVERIFY(!first.IsAlreadyRunning());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);
        InstanceGuard second;
        QVERIFY(second.IsAlreadyRunning());
        QVERIFY(asked.wait(kWait));
        QVERIFY(EntriesOf(current_->path()).isEmpty());
    }

    // A holder of the lock that does not answer is starting or ending: a second start waits
    // for it to answer or to let go, and ends with a word when neither happens.
    void silentHolderOfTheLock_data() {
        QTest::addColumn<int>("letsGoAfterMs");
        QTest::newRow("lets go soon") << 300;
        QTest::newRow("never answers") << -1;
    }

    void silentHolderOfTheLock() {
        QFETCH(int, letsGoAfterMs);
        InstanceLockAttempt holder = TryInstanceLock("Konnexa");
        QCOMPARE(holder.outcome, InstanceLockAttempt::Outcome::Acquired);
        std::thread lettingGo;
        if (letsGoAfterMs >= 0) {
            lettingGo = std::thread([&holder, letsGoAfterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(letsGoAfterMs));
                holder.lock.reset();
            });
        }
        InstanceGuard guard;
        const bool alreadyRunning = guard.IsAlreadyRunning();
        if (lettingGo.joinable()) {
            lettingGo.join();
        }
        QCOMPARE(alreadyRunning, letsGoAfterMs < 0);
        QCOMPARE(guard.Warning().isEmpty(), letsGoAfterMs >= 0);
        if (!alreadyRunning) {
            QSignalSpy asked(&guard, &InstanceGuard::showRequested);
            InstanceGuard second;
            QVERIFY(second.IsAlreadyRunning());
            QVERIFY(asked.wait(kWait));
        }
    }

    // A runtime folder that others may enter, or that is missing, never holds the guard's
    // files, and neither does the current folder: they go to a folder of the user's own.
    void guardFilesStayPrivate_data() {
        QTest::addColumn<QString>("runtimeCase");
        QTest::newRow("no runtime folder named") << QStringLiteral("unset");
        QTest::newRow("relative runtime folder") << QStringLiteral("relative");
        QTest::newRow("runtime folder open to others") << QStringLiteral("open");
        QTest::newRow("runtime folder of another user") << QStringLiteral("foreign");
        QTest::newRow("runtime folder is a file") << QStringLiteral("file");
    }

    void guardFilesStayPrivate() {
        QFETCH(QString, runtimeCase);
        const QString runtime = runtime_->path();
        if (runtimeCase == QStringLiteral("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtimeCase == QStringLiteral("relative")) {
            QVERIFY(QDir().mkpath(current_->filePath(QStringLiteral("run"))));
            qputenv("XDG_RUNTIME_DIR", "run");
        } else if (runtimeCase == QStringLiteral("open")) {
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0777) == 0);
        } else if (runtimeCase == QStringLiteral("foreign")) {
            if (::geteuid() != 0) {
                QSKIP("handing a folder to another user needs root");
            }
            QVERIFY(::chown(QFile::encodeName(runtime).constData(), 65534, 65534) == 0);
        } else {
            const QString file = current_->filePath(QStringLiteral("runtime-file"));
            QVERIFY(WriteFile(file, {}));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file));
        }

        InstanceGuard first;
        QVERIFY(!first.IsAlreadyRunning());
        const QString folder = QFileInfo(first.LockPath()).absolutePath();
        QCOMPARE(QFileInfo(first.SocketPath()).absolutePath(), folder);
        QVERIFY(QFileInfo(first.LockPath()).isAbsolute());
        QVERIFY2(folder.startsWith(temporary_->path() + u'/'), qPrintable(folder));
        const Ownership ownership = OwnershipOf(folder);
        QCOMPARE(ownership.owner, ::geteuid());
        QVERIFY(ownership.privateToOwner);
        QVERIFY(EntriesOf(runtime).isEmpty());
        const QStringList inCurrent = EntriesOf(current_->path());
        QVERIFY2(inCurrent.isEmpty() || inCurrent == QStringList{QStringLiteral("run")} ||
                     inCurrent == QStringList{QStringLiteral("runtime-file")},
                 qPrintable(inCurrent.join(u',')));

        // The same choice for the second start, so the guard still works.
        QSignalSpy asked(&first, &InstanceGuard::showRequested);
        InstanceGuard second;
        QVERIFY(second.IsAlreadyRunning());
        QVERIFY(asked.wait(kWait));
    }

    // Without a usable runtime folder, a fallback another user could have prepared is never
    // used: the guard goes to a folder in the user's own cache instead, and runs without a lock
    // only when that cannot serve either.
    void preparedFallbackIsRefused_data() {
        QTest::addColumn<QString>("fallbackCase");
        QTest::addColumn<bool>("cacheUsable");
        QTest::newRow("fallback of another user") << QStringLiteral("foreign") << true;
        QTest::newRow("fallback open to others") << QStringLiteral("open") << true;
        QTest::newRow("fallback is a link") << QStringLiteral("link") << true;
        QTest::newRow("no temporary folder") << QStringLiteral("no temporary") << true;
        QTest::newRow("fallback and cache open to others") << QStringLiteral("open") << false;
    }

    void preparedFallbackIsRefused() {
        QFETCH(QString, fallbackCase);
        QFETCH(bool, cacheUsable);
        qunsetenv("XDG_RUNTIME_DIR");
        const QString cacheFolder = CacheHome() + QStringLiteral("/konnexa");
        if (!cacheUsable) {
            QVERIFY(QDir().mkpath(cacheFolder));
            QVERIFY(::chmod(QFile::encodeName(cacheFolder).constData(), 0777) == 0);
        }
        if (fallbackCase == QStringLiteral("no temporary")) {
            const QString file = temporary_->filePath(QStringLiteral("not-a-folder"));
            QVERIFY(WriteFile(file, {}));
            qputenv("TMPDIR", QFile::encodeName(file));
        }
        const QString fallback =
            QFile::decodeName(qgetenv("TMPDIR")) + QStringLiteral("/konnexa-%1").arg(::geteuid());
        const QString target = current_->filePath(QStringLiteral("target"));
        if (fallbackCase == QStringLiteral("link")) {
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::setPermissions(target,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::link(target, fallback));
        } else if (fallbackCase != QStringLiteral("no temporary")) {
            QVERIFY(QDir().mkpath(fallback));
            if (fallbackCase == QStringLiteral("open")) {
                QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0777) == 0);
            } else {
                if (::geteuid() != 0) {
                    QSKIP("handing a folder to another user needs root");
                }
                QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0700) == 0);
                QVERIFY(::chown(QFile::encodeName(fallback).constData(), 65534, 65534) == 0);
            }
        }

        InstanceGuard guard;
        QVERIFY(!guard.IsAlreadyRunning());
        if (cacheUsable) {
            QVERIFY2(guard.Warning().isEmpty(), qPrintable(guard.Warning()));
            QCOMPARE(QFileInfo(guard.LockPath()).absolutePath(), cacheFolder);
            QVERIFY(OwnershipOf(cacheFolder).privateToOwner);
            // The guard works: a second start finds the first.
            InstanceGuard second;
            QVERIFY(second.IsAlreadyRunning());
        } else {
            QVERIFY(!guard.Warning().isEmpty());
            QVERIFY(EntriesOf(cacheFolder).isEmpty());
        }
        QVERIFY(EntriesOf(fallback).isEmpty());
        QVERIFY(EntriesOf(target).isEmpty());
        const QStringList inCurrent = EntriesOf(current_->path());
        QVERIFY(inCurrent.isEmpty() || inCurrent == QStringList{QStringLiteral("target")});
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/Konnexa.socket")));
        ::chown(QFile::encodeName(fallback).constData(), ::geteuid(), ::getegid());
    }

    // The lock stands for the settings file: starts on the same file meet whatever their
    // runtime folder (a start after su or over ssh has another or none), starts on other
    // files run side by side.
    void startsOnOneSettingsFileMeetWhateverTheirRuntimeFolder() {
        const QString settings = ProgramSettings(config_->path());
        InstanceGuard first(settings);
        QVERIFY(!first.IsAlreadyRunning());
        QVERIFY2(first.Warning().isEmpty(), qPrintable(first.Warning()));
        QCOMPARE(first.SettingsLockPath(), settings + QStringLiteral(".lock"));
        QVERIFY(QFile::exists(first.SettingsLockPath()));
        QSignalSpy asked(&first, &InstanceGuard::showRequested);

        QTemporaryDir otherRuntime;
        QVERIFY(otherRuntime.isValid());
        for (const QByteArray& runtime : {QFile::encodeName(otherRuntime.path()), QByteArray()}) {
            if (runtime.isEmpty()) {
                qunsetenv("XDG_RUNTIME_DIR");
            } else {
                qputenv("XDG_RUNTIME_DIR", runtime);
            }
            InstanceGuard second(settings);
            QVERIFY(second.IsAlreadyRunning());
            QVERIFY2(second.Warning().isEmpty(), qPrintable(second.Warning()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 2, kWait);

        // Another settings file, in the same runtime folder, has a guard of its own.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
        InstanceGuard other(config_->filePath(QStringLiteral("elsewhere/konnexa.ini")));
        QVERIFY(!other.IsAlreadyRunning());
        QVERIFY(other.SocketPath() != first.SocketPath());

        // The first lets go: its files are gone, and the next start takes over.
        first.Release();
        QVERIFY(!QFile::exists(settings + QStringLiteral(".lock")));
        InstanceGuard next(settings);
        QVERIFY(!next.IsAlreadyRunning());
    }

    // A settings folder that cannot hold the lock (others may write to it, or it is no
    // folder) leaves the guard to the private folder's lock: starts that share it still meet.
    void aSettingsFolderThatCannotBeLockedStillGuards_data() {
        QTest::addColumn<QString>("folderCase");
        QTest::newRow("folder open to others") << QStringLiteral("open");
        QTest::newRow("a file where the folder belongs") << QStringLiteral("file");
    }

    void aSettingsFolderThatCannotBeLockedStillGuards() {
        QFETCH(QString, folderCase);
        const QString folder = config_->filePath(QStringLiteral("konnexa"));
        if (folderCase == QStringLiteral("open")) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        } else {
            QVERIFY(WriteFile(folder, {}));
        }
        const QString settings = folder + QStringLiteral("/konnexa.ini");
        InstanceGuard first(settings);
        QVERIFY(!first.IsAlreadyRunning());
        QVERIFY2(first.Warning().isEmpty(), qPrintable(first.Warning()));
        QCOMPARE(QFileInfo(first.LockPath()).absolutePath(), runtime_->path());
        QVERIFY(!QFile::exists(settings + QStringLiteral(".lock")));
        QSignalSpy asked(&first, &InstanceGuard::showRequested);
        InstanceGuard second(settings);
        QVERIFY(second.IsAlreadyRunning());
        QVERIFY(asked.wait(kWait));
    }

    // A second start hands on its activation token and startup id; ones that cannot be
    // right are dropped, and the window is asked to show itself all the same.
    void tokensAreHandedOn_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("tokenReceived");
        QTest::addColumn<QByteArray>("startupIdReceived");
        QTest::newRow("both") << QByteArray("weston-7f3a_1") << QByteArray("host;1;2;_TIME4711")
                              << QByteArray("weston-7f3a_1") << QByteArray("host;1;2;_TIME4711");
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("with a blank")
            << QByteArray("a b") << QByteArray("x") << QByteArray() << QByteArray("x");
        QTest::newRow("with a line end")
            << QByteArray("a\nshow") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("overly long")
            << QByteArray(300, 'a') << QByteArray(201, 'b') << QByteArray() << QByteArray();
        QTest::newRow("not ASCII") << QByteArray("t\xc3\xa4") << QByteArray(200, 'b')
                                   << QByteArray() << QByteArray(200, 'b');
    }

    void tokensAreHandedOn() {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, tokenReceived);
        QFETCH(QByteArray, startupIdReceived);
        const QString settings = ProgramSettings(config_->path());
        InstanceGuard first(settings);
        QVERIFY(!first.IsAlreadyRunning());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);
        InstanceGuard second(settings);
        QVERIFY(second.IsAlreadyRunning({token, startupId}));
        QVERIFY(asked.wait(kWait));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toByteArray(), tokenReceived);
        QCOMPARE(asked.at(0).at(1).toByteArray(), startupIdReceived);
    }

    // What a start of an earlier or later version may send: a bare show request still shows
    // the window, lines the guard does not know are passed over, and nothing but a show
    // request shows it.
    void requestsOfOtherVersions_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QByteArray>("tokenReceived");
        QTest::newRow("bare show request") << QByteArray("show\n") << 1 << QByteArray();
        QTest::newRow("unknown line first")
            << QByteArray("colour blue\nactivation-token t1\nshow\n") << 1 << QByteArray("t1");
        QTest::newRow("tokens without a show request")
            << QByteArray("activation-token t1\nstartup-id s1\n") << 0 << QByteArray();
        QTest::newRow("tokens of one request only")
            << QByteArray("activation-token t1\nshow\nshow\n") << 2 << QByteArray("t1");
        QTest::newRow("an overlong line") << QByteArray(1000, 'x') + "\nshow\n"
                                          << 1 << QByteArray();
    }

    void requestsOfOtherVersions() {
        QFETCH(QByteArray, request);
        QFETCH(int, shows);
        QFETCH(QByteArray, tokenReceived);
        InstanceGuard first(ProgramSettings(config_->path()));
        QVERIFY(!first.IsAlreadyRunning());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);
        QLocalSocket peer;
        peer.connectToServer(first.SocketPath());
        QVERIFY(peer.waitForConnected(kWait));
        peer.write(request);
        QVERIFY(peer.waitForBytesWritten(kWait));
        QTest::qWait(200);
        QCOMPARE(asked.count(), shows);
        if (shows > 0) {
            QCOMPARE(asked.at(0).at(0).toByteArray(), tokenReceived);
        }
        if (shows > 1) {
            QCOMPARE(asked.at(1).at(0).toByteArray(), QByteArray());
        }
    }

    // The program started a second time: it asks the running instance (played by this test)
    // to show itself, touches no settings and ends with 0.
    void secondStartOfTheProgram() {
        const QTemporaryDir& config = *config_;
        InstanceGuard first(ProgramSettings(config.path()));
        QVERIFY(!first.IsAlreadyRunning());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);

        QProcess second;
        second.setProcessEnvironment(Environment(config.path()));
        QElapsedTimer clock;
        clock.start();
        second.start(Program(), {});
        QVERIFY(second.waitForStarted(kWait));
        QVERIFY(asked.wait(kWait));
        QVERIFY(second.waitForFinished(kWait));
        qInfo("second start ended after %lld ms", clock.elapsed());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Only the first's lock is there, beside the settings file that was not made.
        QCOMPARE(EntriesOf(QFileInfo(ProgramSettings(config.path())).absolutePath()),
                 QStringList{QStringLiteral("konnexa.ini.lock")});
    }

    // The program started a second time by a launcher hands the running instance the
    // launcher's activation token and startup id.
    void secondStartOfTheProgramHandsOnItsTokens() {
        const QTemporaryDir& config = *config_;
        InstanceGuard first(ProgramSettings(config.path()));
        QVERIFY(!first.IsAlreadyRunning());
        QSignalSpy asked(&first, &InstanceGuard::showRequested);

        QProcess second;
        QProcessEnvironment environment = Environment(config.path());
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-42"));
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("id_TIME42"));
        second.setProcessEnvironment(environment);
        second.start(Program(), {});
        QVERIFY(asked.wait(kWait));
        QVERIFY(second.waitForFinished(kWait));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(asked.at(0).at(0).toByteArray(), QByteArray("token-42"));
        QCOMPARE(asked.at(0).at(1).toByteArray(), QByteArray("id_TIME42"));
    }

    // Two real instances on one settings file: the second ends at once, also when it has
    // another runtime folder or none (after su, over ssh); the first ends on SIGTERM like
    // "Konnexa beenden", with its settings written and its lock gone.
    void twoInstancesAndATermination_data() {
        QTest::addColumn<QString>("secondRuntime");
        QTest::newRow("same runtime folder") << QStringLiteral("same");
        QTest::newRow("second without a runtime folder") << QStringLiteral("none");
        QTest::newRow("second with another runtime folder") << QStringLiteral("other");
    }

    void twoInstancesAndATermination() {
        QFETCH(QString, secondRuntime);
        const QTemporaryDir& config = *config_;
        const QProcessEnvironment environment = Environment(config.path());

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(Program(), {});
        QVERIFY(first.waitForStarted(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RuntimeSocket()), kWait);

        QProcess second;
        QProcessEnvironment secondEnvironment = environment;
        QTemporaryDir otherRuntime;
        if (secondRuntime == QStringLiteral("none")) {
            secondEnvironment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else if (secondRuntime == QStringLiteral("other")) {
            secondEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
        }
        second.setProcessEnvironment(secondEnvironment);
        second.start(Program(), {});
        QVERIFY(second.waitForFinished(kWait));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(kWait));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(SettingsWritten(config.path()));
        QCOMPARE(EntriesOf(QFileInfo(ProgramSettings(config.path())).absolutePath()),
                 QStringList{QStringLiteral("konnexa.ini")});
    }

    // Several starts at the same moment: exactly one goes on running.
    void simultaneousStartsLeaveExactlyOne() {
        const QTemporaryDir& config = *config_;
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 4; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->setProcessEnvironment(Environment(config.path()));
        }
        for (auto& start : starts) {
            start->start(Program(), {});
        }
        const auto running = [&starts] {
            int count = 0;
            for (auto& start : starts) {
                start->waitForFinished(0);
                count += start->state() != QProcess::NotRunning ? 1 : 0;
            }
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, kWait);
        QTest::qWait(500);
        QCOMPARE(running(), 1);
        for (auto& start : starts) {
            if (start->state() != QProcess::NotRunning) {
                QCOMPARE(::kill(static_cast<pid_t>(start->processId()), SIGTERM), 0);
                QVERIFY(start->waitForFinished(kWait));
            }
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start->exitCode(), 0);
        }
        QVERIFY(SettingsWritten(config.path()));
    }

    // Whatever state the guard's folders are in, the program comes up with its window and
    // ends with its settings written; when it cannot guard itself it says so.
    void programStartsWhateverTheGuardFinds_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("warned");
        QTest::newRow("empty lock file") << QStringLiteral("empty") << false;
        QTest::newRow("read-only runtime folder") << QStringLiteral("read-only runtime") << false;
        QTest::newRow("read-only runtime and temporary folders")
            << QStringLiteral("read-only runtime and temporary") << false;
        QTest::newRow("read-only runtime, temporary and cache folders")
            << QStringLiteral("read-only everywhere") << true;
    }

    void programStartsWhateverTheGuardFinds() {
        QFETCH(QString, situation);
        QFETCH(bool, warned);
        const QTemporaryDir& config = *config_;
        QProcess program;
        program.setProcessEnvironment(Environment(config.path()));
        if (situation == QStringLiteral("empty")) {
            QVERIFY(QDir().mkpath(QFileInfo(ProgramSettings(config.path())).absolutePath()));
            QVERIFY(WriteFile(ProgramSettings(config.path()) + QStringLiteral(".lock"), {}));
            program.start(Program(), {});
        } else {
            if (::geteuid() != 0) {
                QSKIP("read-only mounts in a private mount namespace need root");
            }
            // Read-only bind mounts seen only by the program, so that root is held back too.
            QStringList folders{runtime_->path()};
            if (situation != QStringLiteral("read-only runtime")) {
                folders << temporary_->path();
            }
            if (situation == QStringLiteral("read-only everywhere")) {
                folders << cache_->path();
            }
            QString script;
            for (int i = 0; i < folders.size(); ++i) {
                script += QStringLiteral(
                              "mount --bind \"$%1\" \"$%1\" && "
                              "mount -o remount,bind,ro \"$%1\" && ")
                              .arg(i + 2);
            }
            script += QStringLiteral("exec \"$1\"");
            program.start(
                QStringLiteral("unshare"),
                QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                            script, QStringLiteral("sh"), Program()} +
                    folders);
        }
        QVERIFY(program.waitForStarted(kWait));
        program.setReadChannel(QProcess::StandardError);
        // Up when it listens for a second start, or has said that it cannot.
        const QString fallbackFolder =
            temporary_->filePath(QStringLiteral("konnexa-%1").arg(::geteuid()));
        const QString cacheFolder = CacheHome() + QStringLiteral("/konnexa");
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(RuntimeSocket()) || QFile::exists(SocketIn(fallbackFolder)) ||
                QFile::exists(SocketIn(cacheFolder)) || program.bytesAvailable() > 0 ||
                program.state() == QProcess::NotRunning || (program.waitForReadyRead(10), false),
            kWait);
        QTest::qWait(300);
        const QByteArray said = program.readAllStandardError();
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(kWait));
        const QByteArray allSaid = said + program.readAllStandardError();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, allSaid.constData());
        QVERIFY2(program.exitCode() == 0, allSaid.constData());
        QVERIFY2(SettingsWritten(config.path()), allSaid.constData());
        QVERIFY2(allSaid.contains("Konnexa") == warned, allSaid.constData());
    }

    // A request to end from outside, the hang-up of the session included, ends the program
    // like "Konnexa beenden": settings written, the guard's files gone.
    void programEndsCleanlyOnRequest_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void programEndsCleanlyOnRequest() {
        QFETCH(int, signalNumber);
        const QTemporaryDir& config = *config_;
        QProcess program;
        program.setProcessEnvironment(Environment(config.path()));
        program.start(Program(), {});
        QVERIFY(program.waitForStarted(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RuntimeSocket()), kWait);

        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(kWait));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(SettingsWritten(config.path()));
        QVERIFY2(EntriesOf(runtime_->path()).isEmpty(),
                 qPrintable(EntriesOf(runtime_->path()).join(u',')));
    }

    // A hang-up that was ignored when the window started ("nohup konnexa &") stays ignored: the
    // window outlives the session and still ends cleanly on a request it takes.
    void anIgnoredHangUpDoesNotEndTheProgram() {
        const QTemporaryDir& config = *config_;
        QProcess program;
        program.setProcessEnvironment(Environment(config.path()));
        program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
        program.start(Program(), {});
        QVERIFY(program.waitForStarted(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RuntimeSocket()), kWait);

        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGHUP), 0);
        QVERIFY(!program.waitForFinished(1000));
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(kWait));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(SettingsWritten(config.path()));
    }

    // A settings file that is a named pipe neither holds the window at its start nor keeps a
    // request to end from ending it; it is read as no file and never written over.
    void aSettingsFileThatIsAPipeHoldsNothing() {
        const QTemporaryDir& config = *config_;
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("konnexa"))));
        const QByteArray settings =
            QFile::encodeName(config.filePath(QStringLiteral("konnexa/konnexa.ini")));
        QVERIFY(::mkfifo(settings.constData(), 0600) == 0);
        QProcess program;
        program.setProcessEnvironment(Environment(config.path()));
        program.start(Program(), {});
        QVERIFY(program.waitForStarted(kWait));
        program.setReadChannel(QProcess::StandardError);
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += program.readAllStandardError(), said.contains("kann nicht gelesen werden")) ||
                program.state() == QProcess::NotRunning || (program.waitForReadyRead(10), false),
            10'000);
        QTest::qWait(300);  // the window is up and the event loop runs
        QCOMPARE(program.state(), QProcess::Running);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(kWait));
        qInfo("ended %lld ms after the request", static_cast<long long>(clock.elapsed()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        struct stat status {};
        QVERIFY(::lstat(settings.constData(), &status) == 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }

    // The display going away (the session ends, the X server dies) still writes the settings
    // and removes the guard's files.
    void lostDisplayStillWritesSettings() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            QSKIP("Xvfb is not installed");
        }
        QProcess server;
        QString display;
        StartDisplay(server, display);
        if (QTest::currentTestFailed()) {
            return;
        }
        QProcess program;
        program.setProcessEnvironment(DisplayEnvironment(display));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(Program(), {});
        QVERIFY(program.waitForStarted(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RuntimeSocket()), kWait);
        QTest::qWait(1000);  // the window is up and the event loop runs

        server.kill();
        QVERIFY(server.waitForFinished(kWait));
        QVERIFY(program.waitForFinished(kWait));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(SettingsWritten(config_->path()));
        QVERIFY2(EntriesOf(runtime_->path()).isEmpty(),
                 qPrintable(EntriesOf(runtime_->path()).join(u',')));
    }

    // The desktop's session manager says the session ends (a logout): the program ends like
    // "Konnexa beenden" by itself, without waiting to be killed.
    void endOfTheSessionEndsTheProgram() {
#ifndef KONNEXA_SESSION_MANAGER
        QSKIP("built without the session management library");
#else
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            QSKIP("Xvfb is not installed");
        }
        QProcess server;
        QString display;
        StartDisplay(server, display);
        if (QTest::currentTestFailed()) {
            return;
        }
        QProcess manager;
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(QStringLiteral(KONNEXA_SESSION_MANAGER), {});
        QVERIFY(manager.waitForStarted(kWait));
        // Ended by the end of its input, so that it removes its socket also when a check fails.
        const auto endManager = qScopeGuard([&manager] {
            manager.closeWriteChannel();
            manager.waitForFinished(kWait);
        });
        QTRY_VERIFY_WITH_TIMEOUT(manager.canReadLine() || (manager.waitForReadyRead(10), false),
                                 kWait);
        const QString address = QString::fromLocal8Bit(manager.readLine().trimmed());
        QVERIFY(!address.isEmpty());

        QProcessEnvironment environment = DisplayEnvironment(display);
        environment.insert(QStringLiteral("SESSION_MANAGER"), address);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(Program(), {});
        QVERIFY(program.waitForStarted(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RuntimeSocket()), kWait);
        QTest::qWait(1000);  // registered with the session manager, event loop running

        manager.write("end\n");
        QVERIFY(manager.waitForBytesWritten(kWait));
        QVERIFY(program.waitForFinished(kWait));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(SettingsWritten(config_->path()));
        QVERIFY2(EntriesOf(runtime_->path()).isEmpty(),
                 qPrintable(EntriesOf(runtime_->path()).join(u',')));
        server.kill();
        server.waitForFinished(kWait);
#endif
    }

private:
    static QString Program() {
        return QStringLiteral(KONNEXA_PROGRAM);
    }

    // The program's socket in the runtime folder, named for its settings file; empty while
    // there is none.
    QString RuntimeSocket() const {
        return SocketIn(runtime_->path());
    }

    static QString SocketIn(const QString& folder) {
        const QStringList found = QDir(folder).entryList({QStringLiteral("Konnexa*.socket")},
                                                         QDir::System | QDir::Files | QDir::Hidden);
        return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
    }

    // The settings file the program started with Environment(config) uses.
    static QString ProgramSettings(const QString& config) {
        return config + QStringLiteral("/konnexa/konnexa.ini");
    }

    // The user's cache folder; it does not exist until the guard makes it.
    QString CacheHome() const {
        return cache_->filePath(QStringLiteral("cache"));
    }

    QProcessEnvironment Environment(const QString& config) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
        environment.insert(QStringLiteral("TMPDIR"), temporary_->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("HOME"), config);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), CacheHome());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // A private X server; `display` is its name, such as ":5".
    static void StartDisplay(QProcess& server, QString& display) {
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1024x768x24")});
        QVERIFY(server.waitForStarted(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || (server.waitForReadyRead(10), false),
                                 kWait);
        const QByteArray number = server.readLine().trimmed();
        QVERIFY(!number.isEmpty());
        display = u':' + QString::fromLatin1(number);
    }

    QProcessEnvironment DisplayEnvironment(const QString& display) const {
        QProcessEnvironment environment = Environment(config_->path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("XAUTHORITY"));
        environment.remove(QStringLiteral("SESSION_MANAGER"));
        // Only matters in the sanitizer build.
        const QString leaks = environment.value(QStringLiteral("LSAN_OPTIONS"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           (leaks.isEmpty() ? QString() : leaks + u':') +
                               QStringLiteral("suppressions=" KONNEXA_DESKTOP_LEAKS));
        return environment;
    }

    static bool SettingsWritten(const QString& config) {
        const IniFile settings =
            IniFile::Load((config + QStringLiteral("/konnexa/konnexa.ini")).toStdString())
                .value_or(IniFile());
        return settings.SectionNames() == std::vector<std::string>{"MainForm"} &&
               settings.ReadInteger("MainForm", "Interval", 0) == 1000;
    }

    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }

    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> temporary_;
    std::unique_ptr<QTemporaryDir> current_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> cache_;
    QByteArray savedRuntime_;
    QByteArray savedTemporary_;
    QByteArray savedCache_;
    QString savedCurrent_;
};

}  // namespace
}  // namespace konnexa

QTEST_GUILESS_MAIN(konnexa::InstanceGuardTest)

#include "instance_guard_test.moc"
