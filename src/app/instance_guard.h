#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace konnexa {

// Keeps a second copy of the program from running in the same user's session. The lock
// "Konnexa" in the user's runtime folder is held until the process ends; the first instance
// listens on a local socket beside it, over which a second start asks it to show itself.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    // folder: where lock and socket live; the user's runtime folder when empty.
    explicit InstanceGuard(QString folder = {}, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when another instance holds the lock, or the lock cannot be taken; the running
    // instance has then been asked to show itself. False when this process now holds the lock
    // and listens for such requests.
    bool IsAlreadyRunning();

    QString LockPath() const;
    QString SocketPath() const;

signals:
    // A second start asked this instance to show its window.
    void showRequested();

private:
    void AskRunningInstanceToShow() const;
    void ReadRequests();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace konnexa
