#include <gtest/gtest.h>

#include <signal.h>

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

}  // namespace
}  // namespace konnexa
