#include "qt/instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/instance_lock.h"
#include "qt/texts.h"
#include "texts/system_messages.h"

namespace konnexa {

namespace {

constexpr char kLockName[] = "Konnexa";
constexpr char kShowRequest[] = "show\n";
// Lines before the show request that hand on the second start's tokens; a running instance
// of an earlier version skips them and shows itself all the same.
constexpr char kActivationTokenLine[] = "activation-token ";
constexpr char kStartupIdLine[] = "startup-id ";
constexpr int kMaxTokenLength = 200;
constexpr int kMaxLineLength = 256;
// The lock beside the settings file names the holder's socket; a longer record is no path.
constexpr std::size_t kMaxRecord = 4096;
constexpr int kTalkTimeoutMs = 2000;
// How long a second start waits for the holder of the lock to answer or to let go: a first
// instance listens right after taking the lock and stops listening only on its way out.
constexpr int kAnswerWaitMs = 5000;
constexpr unsigned long kRetryMs = 50;

// A name for the settings file that stays the same for every start on it: its folder's real
// path, hashed (FNV-1a, 64 bits), so that any path fits into a socket's name.
QString NameFor(const QString& folder, const QString& file) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path =
        (canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical) + u'/' +
        file;
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : path.toUtf8()) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    return QStringLiteral("%1-%2")
        .arg(QLatin1String(kLockName))
        .arg(static_cast<qulonglong>(hash), 16, 16, QLatin1Char('0'));
}

}  // namespace

ActivationTokens ActivationTokens::FromEnvironment() {
    return {qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID")};
}

bool ActivationTokens::Acceptable(const QByteArray& token) {
    if (token.isEmpty() || token.size() > kMaxTokenLength) {
        return false;
    }
    for (const char byte : token) {
        if (byte <= ' ' || byte > '~') {
            return false;
        }
    }
    return true;
}

InstanceGuard::InstanceGuard(QString settingsPath, QObject* parent)
    : QObject(parent), name_(QString::fromLatin1(kLockName)) {
    if (!settingsPath.isEmpty()) {
        const QFileInfo settings(settingsPath);
        settingsFolder_ = settings.absolutePath();
        settingsName_ = settings.fileName();
        settingsLockable_ = true;
    }
}

InstanceGuard::~InstanceGuard() {
    Release();
}

QString InstanceGuard::LockPath() const {
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(name_ + QStringLiteral(".lock"));
}

QString InstanceGuard::SocketPath() const {
    return folder_.isEmpty() ? QString()
                             : QDir(folder_).filePath(name_ + QStringLiteral(".socket"));
}

QString InstanceGuard::SettingsLockPath() const {
    return settingsFolder_.isEmpty()
               ? QString()
               : QDir(settingsFolder_).filePath(settingsName_ + QStringLiteral(".lock"));
}

bool InstanceGuard::IsAlreadyRunning(const ActivationTokens& tokens) {
    const QDeadlineTimer deadline(kAnswerWaitMs);
    bool named = settingsFolder_.isEmpty();
    while (true) {
        Step step = TrySettingsLock(tokens);
        if (!named) {
            // After the first attempt, which has made the settings folder if it can be made.
            name_ = NameFor(settingsFolder_, settingsName_);
            named = true;
        }
        if (step == Step::Run) {
            step = TryPrivateLock(tokens);
        }
        if (step != Step::Wait) {
            return step == Step::End;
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

InstanceGuard::Step InstanceGuard::TrySettingsLock(const ActivationTokens& tokens) {
    if (!settingsLockable_ || settingsLock_) {
        return Step::Run;
    }
    const std::string folder = QFile::encodeName(settingsFolder_).toStdString();
    const std::string name = QFile::encodeName(settingsName_).toStdString();
    InstanceLockAttempt attempt = TryInstanceLockIn(folder, name);
    switch (attempt.outcome) {
        case InstanceLockAttempt::Outcome::Acquired:
            settingsLock_ = std::move(attempt.lock);
            return Step::Run;
        case InstanceLockAttempt::Outcome::Held: {
            // The holder names its socket once it listens; a record without its line end is
            // still being written.
            const QByteArray record =
                QByteArray::fromStdString(ReadInstanceLockRecord(folder, name, kMaxRecord));
            const qsizetype end = record.indexOf('\n');
            if (end > 0 && AskRunningInstanceToShow(QFile::decodeName(record.left(end)), tokens)) {
                return Step::End;
            }
            return Step::Wait;
        }
        case InstanceLockAttempt::Outcome::Unavailable:
            // A folder that cannot hold the lock, such as a read-only one, cannot take the
            // settings either; the private folder's lock still guards the starts that share it.
            settingsLockable_ = false;
            settingsProblem_ = QString::fromStdString(attempt.problem);
            return Step::Run;
    }
    return Step::Run;
}

InstanceGuard::Step InstanceGuard::TryPrivateLock(const ActivationTokens& tokens) {
    InstanceLockAttempt attempt = TryInstanceLock(name_.toStdString());
    switch (attempt.outcome) {
        case InstanceLockAttempt::Outcome::Unavailable: {
            folder_.clear();
            QString problem = QString::fromStdString(attempt.problem);
            if (!settingsProblem_.isEmpty()) {
                problem = settingsProblem_ + QStringLiteral("; ") + problem;
            }
            if (settingsLock_) {
                // Guarded by the lock beside the settings file, but nowhere to listen.
                warning_ =
                    FromUtf8(texts::kSecondStartUnreachable).arg(SettingsLockPath(), problem);
            } else {
                warning_ = FromUtf8(texts::kLockUnavailable).arg(problem);
            }
            return Step::Run;
        }
        case InstanceLockAttempt::Outcome::Acquired:
            folder_ = QString::fromStdString(attempt.folder);
            lock_ = std::move(attempt.lock);
            Listen();
            return Step::Run;
        case InstanceLockAttempt::Outcome::Held:
            folder_ = QString::fromStdString(attempt.folder);
            if (AskRunningInstanceToShow(SocketPath(), tokens)) {
                settingsLock_.reset();
                return Step::End;
            }
            // Its holder may be waiting for the lock beside the settings file.
            settingsLock_.reset();
            return Step::Wait;
    }
    return Step::Run;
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
        return;
    }
    if (settingsLock_ &&
        !settingsLock_->Record(QFile::encodeName(SocketPath()).toStdString() + '\n')) {
        warning_ = FromUtf8(texts::kSecondStartUnreachable)
                       .arg(SettingsLockPath(), QString::fromLocal8Bit(std::strerror(errno)));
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
    if (settingsLock_) {
        settingsLock_->Release();
        settingsLock_.reset();
    }
}

bool InstanceGuard::AskRunningInstanceToShow(const QString& socketPath,
                                             const ActivationTokens& tokens) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kTalkTimeoutMs)) {
        return false;
    }
    QByteArray request;
    if (ActivationTokens::Acceptable(tokens.activationToken)) {
        request += kActivationTokenLine + tokens.activationToken + '\n';
    }
    if (ActivationTokens::Acceptable(tokens.startupId)) {
        request += kStartupIdLine + tokens.startupId + '\n';
    }
    request += kShowRequest;
    socket.write(request);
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
        // The tokens of this connection, until its show request.
        auto given = std::make_shared<ActivationTokens>();
        const auto read = [this, client, given] {
            while (client->canReadLine()) {
                const QByteArray line = client->readLine(kMaxLineLength);
                if (line == kShowRequest) {
                    emit showRequested(given->activationToken, given->startupId);
                    *given = {};
                } else if (line.endsWith('\n') && line.startsWith(kActivationTokenLine)) {
                    given->activationToken = line.mid(sizeof kActivationTokenLine - 1).chopped(1);
                } else if (line.endsWith('\n') && line.startsWith(kStartupIdLine)) {
                    given->startupId = line.mid(sizeof kStartupIdLine - 1).chopped(1);
                }
                // Anything else, a cut line too, is no request.
            }
            for (QByteArray* token : {&given->activationToken, &given->startupId}) {
                if (!ActivationTokens::Acceptable(*token)) {
                    token->clear();
                }
            }
            // A peer that sends something else gets no further hearing.
            if (client->bytesAvailable() > kMaxLineLength) {
                client->abort();
            }
        };
        connect(client, &QLocalSocket::readyRead, this, read);
        read();  // what arrived with the connection
    }
}

}  // namespace konnexa
