#include "app/instance_guard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace konnexa {

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr int kTalkTimeoutMs = 2000;

}  // namespace

InstanceGuard::InstanceGuard(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    if (folder_.isEmpty()) {
        folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::LockPath() const {
    return QDir(folder_).filePath(QStringLiteral("Konnexa.lock"));
}

QString InstanceGuard::SocketPath() const {
    return QDir(folder_).filePath(QStringLiteral("Konnexa.socket"));
}

bool InstanceGuard::IsAlreadyRunning() {
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Only a lock whose process has gone counts as stale, however old it is.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        AskRunningInstanceToShow();
        return true;
    }
    // The lock is ours, so a socket file left behind by a crashed run can go.
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceGuard::ReadRequests);
    server_->listen(SocketPath());
    return false;
}

void InstanceGuard::AskRunningInstanceToShow() const {
    // While the first instance is still starting it may not listen yet: then nothing happens.
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kTalkTimeoutMs)) {
        return;
    }
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kTalkTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kTalkTimeoutMs);
    }
}

void InstanceGuard::ReadRequests() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        const auto read = [this, client] {
            while (client->canReadLine()) {
                if (client->readLine(64) == kShowRequest) {
                    emit showRequested();
                }
            }
            // A peer that sends something else gets no further hearing.
            if (client->bytesAvailable() > 64) {
                client->abort();
            }
        };
        connect(client, &QLocalSocket::readyRead, this, read);
        read();  // what arrived with the connection
    }
}

}  // namespace konnexa
