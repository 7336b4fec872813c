#pragma once

#include <exception>
#include <functional>

namespace konnexa {

// What one tick of the refresh timer does, step by step.
struct TimerTickSteps {
    std::function<void()> stopTimer;
    // The timed refresh and, where due, the save of the log.
    std::function<void()> work;
    // Shows a failure of the work; returns when the display has been closed.
    std::function<void(const std::exception&)> showFailure;
    std::function<void()> startTimer;
};

// Runs one tick unless one is running (busy) or an error display is open, both of which drop
// it. The timer stays stopped and busy until the work and the display of its failure are over,
// so that the display's own event loop cannot start the next tick.
// Returns false when the tick was dropped.
bool RunTimerTick(bool& busy, bool errorShowing, const TimerTickSteps& steps);

// The standard error display, never more than one at a time: a failure reported while one is
// open is dropped, as the person still has the first one to answer.
class SingleErrorDisplay {
public:
    // Runs display unless one is open; false when the failure was dropped.
    bool Show(const std::function<void()>& display);
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace konnexa
