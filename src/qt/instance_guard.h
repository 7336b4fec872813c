#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace konnexa {

class InstanceLock;

// Keeps a second copy of the program from running in the same user's session. The lock
// "Konnexa" lives in a folder private to the user and is held until the process ends; the
// first instance listens on a local socket beside it, over which a second start asks it to
// show itself.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    explicit InstanceGuard(QObject* parent = nullptr);
    // Releases the guard.
    ~InstanceGuard() override;

    // True when this start must end: a running instance has been asked to show itself, or one
    // holds the lock but does not answer (then Warning() says so). False when this start may
    // run: it holds the lock and listens for second starts, or no lock can be had anywhere
    // (then Warning() says so, and the program runs unguarded rather than not at all).
    bool IsAlreadyRunning();

    // What the user should be told about the guard; empty when all is well.
    const QString& Warning() const { return warning_; }

    // The guard's files, in the folder where the lock was found; empty before
    // IsAlreadyRunning and when no lock can be had.
    QString LockPath() const;
    QString SocketPath() const;

    // Second starts are no longer answered; the lock stays held, so they wait for it.
    void StopListening();
    // Stops listening and lets go of the lock; the guard's files are removed.
    void Release();

signals:
    // A second start asked this instance to show its window.
    void showRequested();

private:
    bool AskRunningInstanceToShow() const;
    void Listen();
    void ReadRequests();

    QString folder_;
    QString warning_;
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace konnexa
