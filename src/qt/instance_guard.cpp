#include "qt/instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "platform/instance_lock.h"
#include "qt/texts.h"
#include "texts/system_messages.h"

namespace konnexa {

namespace {

constexpr char kLockName[] = "Konnexa";
constexpr char kShowRequest[] = "show\n";
constexpr int kTalkTimeoutMs = 2000;
// How long a second start waits for the holder of the lock to answer or to let go: a first
// instance listens right after taking the lock and stops listening only on its way out.
constexpr int kAnswerWaitMs = 5000;
constexpr unsigned long kRetryMs = 50;

}  // namespace

InstanceGuard::InstanceGuard(QObject* parent) : QObject(parent) {}

InstanceGuard::~InstanceGuard() {
    Release();
}

QString InstanceGuard::LockPath() const {
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(QStringLiteral("Konnexa.lock"));
}

QString InstanceGuard::SocketPath() const {
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(QStringLiteral("Konnexa.socket"));
}

bool InstanceGuard::IsAlreadyRunning() {
    const QDeadlineTimer deadline(kAnswerWaitMs);
    while (true) {
        InstanceLockAttempt attempt = TryInstanceLock(kLockName);
        switch (attempt.outcome) {
            case InstanceLockAttempt::Outcome::Unavailable:
                folder_.clear();
                warning_ =
                    FromUtf8(texts::kLockUnavailable).arg(QString::fromStdString(attempt.problem));
                return false;
            case InstanceLockAttempt::Outcome::Acquired:
                folder_ = QString::fromStdString(attempt.folder);
                lock_ = std::move(attempt.lock);
                Listen();
                return false;
            case InstanceLockAttempt::Outcome::Held:
                folder_ = QString::fromStdString(attempt.folder);
                if (AskRunningInstanceToShow()) {
                    return true;
                }
                break;
        }
        // The holder is alive (the system would have let go of its lock otherwise) but not
        // listening: it is starting or ending. Either it answers or the lock comes free.
        if (deadline.hasExpired()) {
            warning_ = FromUtf8(texts::kRunningInstanceSilent);
            return true;
        }
        QThread::msleep(kRetryMs);
    }
}

void InstanceGuard::Listen() {
    // The lock is ours, so a socket file left behind by a crashed run can go.
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceGuard::ReadRequests);
    if (!server_->listen(SocketPath())) {
        warning_ =
            FromUtf8(texts::kSecondStartUnreachable).arg(SocketPath(), server_->errorString());
    }
}

void InstanceGuard::StopListening() {
    if (server_ != nullptr) {
        server_->close();  // removes the socket file
        delete server_;
        server_ = nullptr;
    }
}

void InstanceGuard::Release() {
    StopListening();
    if (lock_) {
        lock_->Release();
        lock_.reset();
    }
}

bool InstanceGuard::AskRunningInstanceToShow() const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kTalkTimeoutMs)) {
        return false;
    }
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kTalkTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kTalkTimeoutMs);
    }
    return true;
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
