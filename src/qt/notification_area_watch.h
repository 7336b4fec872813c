#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusServiceWatcher;

namespace konnexa {

// Whether the desktop's notification area of the session bus is there: a StatusNotifier host
// registered with the watcher service. Current desktops draw tray icons only this way, and on
// Wayland no other way exists; the toolkit asks once per process, this watch follows the host
// while the program runs. A bus that is missing or broken has no notification area.
class NotificationAreaWatch : public QObject {
    Q_OBJECT

public:
    // Watches on `bus`; the answers arrive while the event loop runs.
    explicit NotificationAreaWatch(const QDBusConnection& bus, QObject* parent = nullptr);

    // A host is registered now, as far as the last answer goes.
    bool HostRegistered() const { return hostRegistered_; }
    // Whether the watcher service was on the bus at the first answer; nothing before it. The
    // toolkit draws its tray icon over the bus exactly when it found the watcher at its start.
    std::optional<bool> WatcherAtStart() const { return watcherAtStart_; }

signals:
    // HostRegistered changed.
    void changed();

private slots:
    // Asks the watcher whether a host is registered; the newest question's answer counts.
    void Ask();

private:
    void Answered(quint64 question, std::optional<bool> registered);

    QDBusConnection bus_;
    QDBusServiceWatcher* serviceWatch_ = nullptr;
    quint64 questions_ = 0;
    bool hostRegistered_ = false;
    std::optional<bool> watcherAtStart_;
};

}  // namespace konnexa
