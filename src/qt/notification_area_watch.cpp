#include "qt/notification_area_watch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace konnexa {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// A bus that does not answer in this time has no notification area for this question.
constexpr int kAnswerTimeoutMs = 5000;

}  // namespace

NotificationAreaWatch::NotificationAreaWatch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) {
        watcherAtStart_ = false;
        return;
    }
    // The watcher itself may come, go or be replaced (a panel restarting)...
    serviceWatch_ = new QDBusServiceWatcher(kWatcherService, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(serviceWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &NotificationAreaWatch::Ask);
    // ...and its hosts register and leave while it runs.
    for (const char* name : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus_.connect(kWatcherService, kWatcherPath, kWatcherInterface, QString::fromLatin1(name),
                     this, SLOT(Ask()));
    }
    Ask();
}

void NotificationAreaWatch::Ask() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    const quint64 number = ++questions_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(question, kAnswerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, number](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    Answered(number, std::nullopt);
                    return;
                }
                // A watcher that answers with something else than a boolean has no host.
                const QVariant value = reply.value().variant();
                Answered(number, value.typeId() == QMetaType::Bool && value.toBool());
            });
}

void NotificationAreaWatch::Answered(quint64 question, std::optional<bool> registered) {
    if (!watcherAtStart_) {
        watcherAtStart_ = registered.has_value();
    }
    if (question != questions_) {
        return;  // a newer question is on its way
    }
    const bool now = registered.value_or(false);
    if (now != hostRegistered_) {
        hostRegistered_ = now;
        emit changed();
    }
}

}  // namespace konnexa
