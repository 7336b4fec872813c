#include "platform/termination_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace konnexa {

namespace {

// The write end of the pipe the signal handler reports to; -1 while nobody watches.
std::atomic<int> signalPipeWriteEnd{-1};

extern "C" void OnTerminationSignal(int /*signal*/) {
    const int savedErrno = errno;
    const int fd = signalPipeWriteEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a waiting request, so a failed write loses nothing.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The handler only writes to a pipe, which is safe in a signal handler and works whichever
// thread the signal is delivered to.
class SignalPipe : public TerminationRequests {
public:
    SignalPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
        signalPipeWriteEnd.store(writeEnd_);

        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGHUP, &action, &oldHup_);
    }

    ~SignalPipe() override {
        if (readEnd_ < 0) {
            return;
        }
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGHUP, &oldHup_, nullptr);
        signalPipeWriteEnd.store(-1);
        ::close(readEnd_);
        ::close(writeEnd_);
    }

    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int NotifyHandle() const override { return readEnd_; }

    bool Take() override {
        if (readEnd_ < 0) {
            return false;
        }
        bool any = false;
        char buffer[64];
        while (true) {
            const auto count = ::read(readEnd_, buffer, sizeof buffer);
            if (count > 0) {
                any = true;
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            return any;
        }
    }

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    struct sigaction oldHup_ {};
};

}  // namespace

std::unique_ptr<TerminationRequests> WatchTerminationRequests() {
    return std::make_unique<SignalPipe>();
}

}  // namespace konnexa
