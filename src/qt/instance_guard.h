#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace konnexa {

class InstanceLock;

// What a start was given to bring its window to the front with: the compositor's activation
// token (Wayland) and the startup id (X11); either may be empty. A second start hands them on to
// the running instance, whose window may take the front only with them.
struct ActivationTokens {
    QByteArray activationToken;
    QByteArray startupId;

    // This process's own, as its launcher set them; read before the toolkit starts, which
    // takes the startup id for itself.
    static ActivationTokens FromEnvironment();
    // Whether a token can be handed on: printable, without blanks, not overly long. Others
    // are dropped, and the window is shown without them.
    static bool Acceptable(const QByteArray& token);
};

// Keeps a second copy of the program from running on the same settings file. The lock stands
// for the settings file the window would write and lives beside it, so that all starts on it
// meet whatever their runtime folder; a second lock of the same name lives in a folder private
// to the user, beside the local socket on which the first instance listens and over which a
// second start asks it to show itself. Each lock is held until the process ends.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    // Without a settings file one lock "Konnexa" stands for all the user's starts.
    explicit InstanceGuard(QString settingsPath = {}, QObject* parent = nullptr);
    // Releases the guard.
    ~InstanceGuard() override;

    // True when this start must end: a running instance has been asked to show itself (handed
    // `tokens`), or one holds the lock but does not answer (then Warning() says so). False
    // when this start may run: it holds the lock and listens for second starts, or no lock
    // can be had anywhere (then Warning() says so, and the program runs unguarded rather than
    // not at all).
    bool IsAlreadyRunning(const ActivationTokens& tokens = {});

    // What the user should be told about the guard; empty when all is well.
    const QString& Warning() const { return warning_; }

    // The guard's files in the private folder where the lock was found; empty before
    // IsAlreadyRunning and when no lock can be had there.
    QString LockPath() const;
    QString SocketPath() const;
    // The lock beside the settings file; empty without a settings file.
    QString SettingsLockPath() const;

    // Second starts are no longer answered; the locks stay held, so they wait for them.
    void StopListening();
    // Stops listening and lets go of the locks; the guard's files are removed.
    void Release();

signals:
    // A second start asked this instance to show its window, with the tokens it was given
    // (empty where it had none or they were not acceptable).
    void showRequested(const QByteArray& activationToken, const QByteArray& startupId);

private:
    enum class Step { Run, End, Wait };
    // The lock beside the settings file: taken, found held (then its holder is asked), or
    // not to be had (then the private folder's lock alone guards).
    Step TrySettingsLock(const ActivationTokens& tokens);
    Step TryPrivateLock(const ActivationTokens& tokens);
    bool AskRunningInstanceToShow(const QString& socketPath, const ActivationTokens& tokens) const;
    void Listen();
    void ReadRequests();

    QString settingsFolder_;
    QString settingsName_;
    // The private lock's and socket's name: one for each settings file.
    QString name_;
    QString folder_;
    QString warning_;
    QString settingsProblem_;
    bool settingsLockable_ = false;
    std::unique_ptr<InstanceLock> settingsLock_;
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace konnexa
