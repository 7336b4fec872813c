/*
 * Tests THRTimer: that it is available, counts faster than 1000 per second and measures a 20 ms
 * sleep as at least 19 ms. It also checks that GlobalHRTimer hands out the same object on each
 * call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/hr_timer.h"

namespace konnexa {
namespace {

TEST(THRTimer, MeasuresElapsedTimeAtItsFrequency) {
    const THRTimer timer;
    ASSERT_TRUE(timer.Available());
    EXPECT_GT(timer.Frequency(), 1000.0);
    EXPECT_GT(timer.StartCount(), 0.0);

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(timer.ElapsedSeconds(), 0.019);
    EXPECT_GT(timer.Count(), timer.StartCount());
}

TEST(THRTimer, GlobalTimerIsOneObject) {
    EXPECT_EQ(&GlobalHRTimer(), &GlobalHRTimer());
}

}  // namespace
}  // namespace konnexa
