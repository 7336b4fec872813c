/*
 * Guards the refresh timer against re-entry: a tick stops the timer, runs its work, reports any
 * failure and only then restarts. SingleErrorDisplay keeps at most one error display open at a
 * time.
 */
#include "shell/timer_tick.h"

#include <stdexcept>

namespace konnexa {

bool RunTimerTick(bool& busy, bool errorShowing, const TimerTickSteps& steps) {
    if (busy || errorShowing) {
        return false;
    }
    busy = true;
    steps.stopTimer();
    // Also after a failure the timer runs again, once its display has returned.
    struct Restart {
        bool& busy;
        const std::function<void()>& startTimer;
        // The destructor restarts the timer and clears busy after the failure display returns, and
        // also when showFailure itself throws.
        ~Restart() {
            startTimer();
            busy = false;
        }
    } restart{busy, steps.startTimer};
    try {
        steps.work();
    } catch (const std::exception& failure) {
        steps.showFailure(failure);
    } catch (...) {
        steps.showFailure(std::runtime_error(""));
    }
    return true;
}

bool SingleErrorDisplay::Show(const std::function<void()>& display) {
    if (open_) {
        return false;
    }
    open_ = true;
    struct Closed {
        bool& open;
        ~Closed() { open = false; }
    } closed{open_};
    display();
    return true;
}

}  // namespace konnexa
