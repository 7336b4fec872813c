/*
 * Times with std::chrono::steady_clock in its own ticks; elapsed seconds are the ticks since
 * construction divided by ticks per second.
 */
#include "support/hr_timer.h"

#include <chrono>

namespace konnexa {

using Clock = std::chrono::steady_clock;

// Available only when a tick is a whole fraction of a second; otherwise the start stays 0 and
// ElapsedSeconds gives 0.
THRTimer::THRTimer()
    : available_(Clock::period::num == 1 && Clock::period::den > 1),
      frequency_(static_cast<double>(Clock::period::den) / Clock::period::num) {
    if (available_) {
        startCount_ = Count();
    }
}

double THRTimer::Count() const {
    return static_cast<double>(Clock::now().time_since_epoch().count());
}

double THRTimer::ElapsedSeconds() const {
    return available_ ? (Count() - startCount_) / frequency_ : 0.0;
}

THRTimer& GlobalHRTimer() {
    static THRTimer timer;
    return timer;
}

}  // namespace konnexa
