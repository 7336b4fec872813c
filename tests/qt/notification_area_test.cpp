#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

#include "app_test_support.h"
#include "qt/notification_area_watch.h"

namespace konnexa {

namespace {

constexpr int kWait = 10'000;

// A desktop's notification area as the session bus shows it: the watcher service with its
// property and signals, a host registered with it or not.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)

public:
    bool IsStatusNotifierHostRegistered() const { return host_; }

    void SetHost(bool registered) {
        host_ = registered;
        if (registered) {
            emit StatusNotifierHostRegistered();
        } else {
            emit StatusNotifierHostUnregistered();
        }
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    bool host_ = false;
};

// A session bus of the test's own, with the desktop's side on a connection of its own.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(kWait)) {
            return;
        }
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(kWait)) {
        }
        address_ = QString::fromLocal8Bit(daemon_.readLine().trimmed());
        desktop_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("desktop")));
    }

    ~PrivateBus() {
        desktop_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        daemon_.kill();
        daemon_.waitForFinished(kWait);
    }

    bool Running() const { return desktop_ && desktop_->isConnected(); }
    const QString& Address() const { return address_; }

    // The watcher service comes (with or without a host) or goes.
    void StartWatcher(bool host) {
        watcher_ = std::make_unique<FakeWatcher>();
        watcher_->SetHost(host);
        desktop_->registerObject(
            QStringLiteral("/StatusNotifierWatcher"), watcher_.get(),
            QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals);
        desktop_->registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    void StopWatcher() {
        desktop_->unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        desktop_->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        watcher_.reset();
    }
    FakeWatcher& Watcher() { return *watcher_; }

private:
    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> desktop_;
    std::unique_ptr<FakeWatcher> watcher_;
};

QDBusConnection ConnectionTo(const QString& address, const QString& name) {
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}

class NotificationAreaTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            QSKIP("dbus-daemon is not installed (scripts/setup installs it)");
        }
        bus_ = std::make_unique<PrivateBus>();
        QVERIFY(bus_->Running());
    }

    void cleanup() { bus_.reset(); }

    // The host appears, goes with its watcher, and comes back with a new watcher; each change
    // is told once it has happened.
    void theHostIsFollowedWhileTheProgramRuns() {
        bus_->StartWatcher(false);
        NotificationAreaWatch watch(ConnectionTo(bus_->Address(), QStringLiteral("watch")));
        QSignalSpy changed(&watch, &NotificationAreaWatch::changed);
        QTRY_VERIFY_WITH_TIMEOUT(watch.WatcherAtStart().has_value(), kWait);
        QCOMPARE(*watch.WatcherAtStart(), true);
        QVERIFY(!watch.HostRegistered());

        bus_->Watcher().SetHost(true);
        QTRY_VERIFY_WITH_TIMEOUT(watch.HostRegistered(), kWait);
        QCOMPARE(changed.count(), 1);

        bus_->Watcher().SetHost(false);
        QTRY_VERIFY_WITH_TIMEOUT(!watch.HostRegistered(), kWait);
        QCOMPARE(changed.count(), 2);

        // The panel ends: its watcher leaves the bus without a word about its host.
        bus_->Watcher().SetHost(true);
        QTRY_VERIFY_WITH_TIMEOUT(watch.HostRegistered(), kWait);
        bus_->StopWatcher();
        QTRY_VERIFY_WITH_TIMEOUT(!watch.HostRegistered(), kWait);

        // It starts again with a host.
        bus_->StartWatcher(true);
        QTRY_VERIFY_WITH_TIMEOUT(watch.HostRegistered(), kWait);
        QCOMPARE(*watch.WatcherAtStart(), true);
    }

    // Without a watcher at the start the toolkit has no notification area of the bus; a
    // watcher that comes later is still followed.
    void noWatcherAtTheStart() {
        NotificationAreaWatch watch(ConnectionTo(bus_->Address(), QStringLiteral("watch")));
        QTRY_VERIFY_WITH_TIMEOUT(watch.WatcherAtStart().has_value(), kWait);
        QCOMPARE(*watch.WatcherAtStart(), false);
        QVERIFY(!watch.HostRegistered());
        bus_->StartWatcher(true);
        QTRY_VERIFY_WITH_TIMEOUT(watch.HostRegistered(), kWait);
        QCOMPARE(*watch.WatcherAtStart(), false);
    }

    // A bus that cannot be reached has no notification area, and says so at once.
    void aBrokenBusHasNoNotificationArea_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no such socket")
            << QStringLiteral("unix:path=/nonexistent/konnexa-test/bus");
        QTest::newRow("not an address") << QStringLiteral("nonsense");
        QTest::newRow("empty address") << QStringLiteral("unix:");
    }

    void aBrokenBusHasNoNotificationArea() {
        QFETCH(QString, address);
        NotificationAreaWatch watch(ConnectionTo(address, QStringLiteral("broken")));
        QCOMPARE(watch.WatcherAtStart(), std::optional<bool>(false));
        QVERIFY(!watch.HostRegistered());
    }

    // The window with the tray option on: hidden in the notification area while there is
    // one, back when it goes, and only minimised while there is none.
    void theWindowFollowsTheNotificationArea() {
        bus_->StartWatcher(true);
        testing::FormHarness harness;
        harness.notificationBus = bus_->Address();
        TMainForm& form = harness.Create(std::nullopt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAction* option = Parts(form).Command(CommandId::TrayIcon);
        // Once the watcher has answered, the hint is the designed one.
        QTRY_VERIFY_WITH_TIMEOUT(!option->statusTip().contains(QStringLiteral("Infobereich:")),
                                 kWait);
        const QString designedHint = option->statusTip();
        option->trigger();
        QVERIFY(!form.close());
        QTRY_VERIFY(Parts(form).TrayIcon1->isVisible());
        QTRY_VERIFY(form.isHidden());

        bus_->Watcher().SetHost(false);
        QTRY_VERIFY_WITH_TIMEOUT(!form.isHidden(), kWait);
        QVERIFY(!form.isMinimized());
        QVERIFY(!Parts(form).TrayIcon1->isVisible());
        QVERIFY(option->isChecked());
        QVERIFY2(option->statusTip().contains(QStringLiteral("keinen Infobereich")),
                 qPrintable(option->statusTip()));

        // Now the close box only minimises.
        QVERIFY(!form.close());
        QVERIFY(form.isMinimized());
        QTest::qWait(50);
        QVERIFY(!form.isHidden());
        QVERIFY(!Parts(form).TrayIcon1->isVisible());
        QCOMPARE(harness.terminations, 0);

        form.showNormal();
        bus_->Watcher().SetHost(true);
        QTRY_COMPARE_WITH_TIMEOUT(option->statusTip(), designedHint, kWait);
        QVERIFY(!form.close());
        QTRY_VERIFY(form.isHidden());
    }

private:
    std::unique_ptr<PrivateBus> bus_;
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::NotificationAreaTest>(argc, argv);
}

#include "notification_area_test.moc"
