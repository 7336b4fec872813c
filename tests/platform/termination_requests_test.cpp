#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include "platform/termination_requests.h"

namespace konnexa {
namespace {

bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(TerminationRequests, SignalsBecomeReadableRequests) {
    const auto requests = WatchTerminationRequests();
    ASSERT_GE(requests->NotifyHandle(), 0);
    EXPECT_FALSE(Readable(requests->NotifyHandle()));
    EXPECT_FALSE(requests->Take());

    // Handled by the watcher instead of ending the test program.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(Readable(requests->NotifyHandle()));
    EXPECT_TRUE(requests->Take());
    EXPECT_FALSE(Readable(requests->NotifyHandle()));
    EXPECT_FALSE(requests->Take());
}

// The end of the session (its terminal or its login hanging up) is a request to end too.
TEST(TerminationRequests, HangUpIsARequest) {
    const auto requests = WatchTerminationRequests();
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(Readable(requests->NotifyHandle()));
    EXPECT_TRUE(requests->Take());
    EXPECT_FALSE(requests->Take());
}

}  // namespace
}  // namespace konnexa
