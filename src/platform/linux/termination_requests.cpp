#include "platform/termination_requests.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

namespace konnexa {

namespace {

// The notification the signal handler raises; null while nobody watches.
std::atomic<const Notification*> signalNotification{nullptr};
// Set by the first request and never cleared.
std::atomic<bool> requested{false};
// The thread that watches; set before the handler is installed.
pthread_t watchingThread{};

extern "C" void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    requested.store(true);
    if (const Notification* notification = signalNotification.load()) {
        notification->Raise();
        // The kernel may hand the signal to any thread (a name lookup's worker, say); the
        // watching thread gets it too, so that a call it is blocked in returns.
        if (!pthread_equal(pthread_self(), watchingThread)) {
            pthread_kill(watchingThread, signal);
        }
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
        watchingThread = pthread_self();
        signalNotification.store(&notification_);

        // Not restarted: a blocked open or write returns with EINTR, and its caller sees
        // TerminationRequested() and gives up.
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        for (Watched& watched : watched_) {
            ::sigaction(watched.signal, nullptr, &watched.old);
            // A signal ignored when the program started stays ignored: "nohup" ignores SIGHUP
            // so that the program outlives the session, a shell ignores SIGINT for a job it
            // starts in the background so that Ctrl+C leaves the job alone.
            watched.taken = watched.old.sa_handler != SIG_IGN;
            if (watched.taken) {
                ::sigaction(watched.signal, &action, nullptr);
            }
        }
    }

    ~SignalWatcher() override {
        if (!notification_.Valid()) {
            return;
        }
        for (const Watched& watched : watched_) {
            if (watched.taken) {
                ::sigaction(watched.signal, &watched.old, nullptr);
            }
        }
        signalNotification.store(nullptr);
    }

    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    const Notification* Notifier() const override {
        return notification_.Valid() ? &notification_ : nullptr;
    }

    bool Take() override { return notification_.Clear(); }

private:
    struct Watched {
        int signal;
        struct sigaction old {};
        bool taken = false;
    };

    Notification notification_;
    Watched watched_[3] = {{SIGTERM}, {SIGINT}, {SIGHUP}};
};

}  // namespace

std::unique_ptr<TerminationRequests> WatchTerminationRequests() {
    return std::make_unique<SignalWatcher>();
}

bool TerminationRequested() {
    return requested.load();
}

}  // namespace konnexa
