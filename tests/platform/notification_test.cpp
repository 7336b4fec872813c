/*
 * Tests Notification as a flag that stays raised until Clear lowers it. They also test
 * WaitForNotification, which takes an array of notification pointers and a timeout and returns the
 * index of a raised entry, or nothing when the time runs out.
 */
#include "platform/notification.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace konnexa {
namespace {

using namespace std::chrono_literals;

TEST(Notification, StaysRaisedUntilCleared) {
    const Notification notification;
    ASSERT_TRUE(notification.Valid());
    EXPECT_FALSE(notification.IsRaised());
    // Clear returns whether the flag was raised, so clearing a lowered one gives false.
    EXPECT_FALSE(notification.Clear());

    notification.Raise();
    notification.Raise();  // twice is one raise
    EXPECT_TRUE(notification.IsRaised());
    EXPECT_TRUE(notification.IsRaised());  // looking does not lower it
    EXPECT_TRUE(notification.Clear());
    EXPECT_FALSE(notification.IsRaised());
    EXPECT_FALSE(notification.Clear());
}

TEST(Notification, WaitNamesTheFirstRaisedOrTimesOut) {
    const Notification first;
    const Notification second;
    // The null entry takes up an index without being watched, so second is reported as 2, not 1.
    const Notification* const watched[] = {&first, nullptr, &second};

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForNotification(watched, 50ms), std::nullopt);
    // The lower bound is 40ms rather than 50ms, which leaves room for clock and timer slack.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 40ms);

    second.Raise();
    EXPECT_EQ(WaitForNotification(watched, 0ms), 2u);
    first.Raise();
    // With both raised, the lower index is returned, so array order decides between raised
    // entries.
    EXPECT_EQ(WaitForNotification(watched, 0ms), 0u);
    // Waiting does not clear.
    EXPECT_TRUE(first.IsRaised());
    EXPECT_TRUE(second.IsRaised());
}

TEST(Notification, ARaiseFromAnotherThreadEndsTheWait) {
    const Notification notification;
    const Notification* const watched[] = {&notification};
    std::thread raiser([&notification] {
        std::this_thread::sleep_for(20ms);
        notification.Raise();
    });
    // Sixty seconds is only an upper bound; the raise after about 20ms should end the wait long
    // before.
    EXPECT_EQ(WaitForNotification(watched, 60s), 0u);
    raiser.join();
}

}  // namespace
}  // namespace konnexa
