#include "platform/termination_requests.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

namespace konnexa {

namespace {

// The notification the signal handler raises; null while nobody watches.
std::atomic<const Notification*> signalNotification{nullptr};

extern "C" void OnTerminationSignal(int /*signal*/) {
    const int savedErrno = errno;
    if (const Notification* notification = signalNotification.load()) {
        notification->Raise();
    }
    errno = savedErrno;
}

// The handler only raises a notification (a write to an eventfd), which is safe in a signal
// handler and works whichever thread the signal is delivered to.
class SignalWatcher : public TerminationRequests {
public:
    SignalWatcher() {
        if (!notification_.Valid()) {
            return;
        }
        signalNotification.store(&notification_);

        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGHUP, &action, &oldHup_);
    }

    ~SignalWatcher() override {
        if (!notification_.Valid()) {
            return;
        }
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGHUP, &oldHup_, nullptr);
        signalNotification.store(nullptr);
    }

    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    const Notification* Notifier() const override {
        return notification_.Valid() ? &notification_ : nullptr;
    }

    bool Take() override { return notification_.Clear(); }

private:
    Notification notification_;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    struct sigaction oldHup_ {};
};

}  // namespace

std::unique_ptr<TerminationRequests> WatchTerminationRequests() {
    return std::make_unique<SignalWatcher>();
}

}  // namespace konnexa
