#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "platform/termination_requests.h"

namespace konnexa {
namespace {

TEST(TerminationRequests, SignalsBecomeRaisedRequests) {
    const auto requests = WatchTerminationRequests();
    ASSERT_NE(requests->Notifier(), nullptr);
    EXPECT_FALSE(requests->Notifier()->IsRaised());
    EXPECT_FALSE(requests->Take());

    // Handled by the watcher instead of ending the test program.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(requests->Notifier()->IsRaised());
    EXPECT_TRUE(requests->Take());
    EXPECT_FALSE(requests->Notifier()->IsRaised());
    EXPECT_FALSE(requests->Take());
}

// The end of the session (its terminal or its login hanging up) is a request to end too.
TEST(TerminationRequests, HangUpIsARequest) {
    const auto requests = WatchTerminationRequests();
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(requests->Notifier()->IsRaised());
    EXPECT_TRUE(requests->Take());
    EXPECT_FALSE(requests->Take());
}

// A signal ignored when the program started ("nohup" ignores SIGHUP, a shell ignores SIGINT for
// a job in the background) stays ignored while it is watched and after; the others are requests.
TEST(TerminationRequests, ASignalIgnoredAtTheStartStaysIgnored) {
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(ignored));
        // In a child, so that the ignored signal stays the child's own.
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(ignored, SIG_IGN);
            int result = 0;
            {
                const auto requests = WatchTerminationRequests();
                ::raise(ignored);  // would end the child or become a request
                if (requests->Notifier()->IsRaised() || requests->Take()) {
                    result = 1;
                }
                ::raise(SIGTERM);
                if (!requests->Take()) {
                    result = 2;
                }
            }
            struct sigaction after {};
            ::sigaction(ignored, nullptr, &after);
            if (after.sa_handler != SIG_IGN) {
                result = 3;
            }
            ::_exit(result);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the ignored signal became a request, 2: SIGTERM "
                                             "did not, 3: the signal was no longer ignored";
    }
}

// A request that the kernel hands to another thread (a name lookup's worker, say) still ends a
// call that blocks the watching thread, such as a write to a pipe nobody reads.
TEST(TerminationRequests, ARequestInterruptsTheWatchingThreadsBlockedCall) {
    const auto requests = WatchTerminationRequests();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::promise<void> readReturned;
    std::thread other([&ends, returned = readReturned.get_future()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::pthread_kill(::pthread_self(), SIGTERM);
        // Should the read wait on after all, a byte ends it, so that the test fails instead of
        // hanging.
        if (returned.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            [[maybe_unused]] const ssize_t written = ::write(ends[1], "x", 1);
        }
    });
    char byte = 0;
    const ssize_t got = ::read(ends[0], &byte, 1);
    const int error = errno;
    readReturned.set_value();
    other.join();
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(error, EINTR);
    EXPECT_TRUE(TerminationRequested());
    EXPECT_TRUE(requests->Take());
}

}  // namespace
}  // namespace konnexa
