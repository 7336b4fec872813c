/*
 * Runs the window's page refreshes and its refresh timer through the WindowPort, and keeps the
 * flags and count that the window's other handlers read. ActionExecute guards against reentry
 * while the port processes events. Timer ticks go through RunTimerTick with callbacks that stop
 * the timer, run the work, show a failure and start the timer again. timerRunning_ and
 * timerInterval_ mirror what was last sent to the port's timer.
 */
#include "shell/refresh_cycle.h"

#include <algorithm>

#include "texts/options_page.h"
#include "texts/window.h"

namespace konnexa {

RefreshCycle::RefreshCycle(WindowPort& port) : port_(port) {}

bool RefreshCycle::ActionExecute(int tag, std::string_view hint,
                                 const std::function<void()>& refreshPage) {
    // Idle is initialised false, so requests are dropped until it is first set true.
    if (!Idle) {
        return false;  // dropped, not counted
    }
    Idle = false;
    ++RefreshCount;
    // The guard's destructor sets Idle true again however the method is left, including when
    // refreshPage throws.
    struct IdleAgain {
        bool& idle;
        ~IdleAgain() { idle = true; }
    } idleAgain{Idle};

    const int visible = port_.VisiblePage();
    // The page switches only for a valid tag that is not already shown, and never away from the
    // options page.
    if (visible != PageOptions && visible != tag && tag >= 0 && tag < kWindowPageCount) {
        port_.ShowPage(tag);
    }
    port_.SetStatusPanel(2, hint);

    // Once, so that the status bar shows the page being refreshed; requests made meanwhile
    // are dropped above.
    port_.ProcessPendingEvents();

    // Destroyed before idleAgain, so CurrentPage and panel 1 are updated, also on a throw, while
    // Idle is still false.
    struct CleanUp {
        RefreshCycle& cycle;
        int tag;
        ~CleanUp() {
            cycle.CurrentPage = tag;
            cycle.port_.SetStatusPanel(0, RefreshCountText(cycle.RefreshCount));
        }
    } cleanUp{*this, tag};
    if (refreshPage) {
        refreshPage();
    }
    return true;
}

bool RefreshCycle::TimerTimer(const std::function<void()>& work) {
    // A failure is shown before the timer runs again, so that the display's own event loop
    // cannot let the next tick fail once more.
    return RunTimerTick(TimerBusy, errorDisplay_.IsOpen(),
                        {[this] { StopTimer(); }, work,
                         [this](const std::exception& failure) { ShowFailure(failure); },
                         [this] { StartTimer(); }});
}

void RefreshCycle::AutoRefreshChanged(bool on) {
    if (on) {
        StartTimer();
    } else {
        StopTimer();
    }
}

void RefreshCycle::FollowAutoRefresh(bool on) {
    // Only a change reaches the port, so a running timer is not restarted and keeps its count.
    if (on != timerRunning_) {
        AutoRefreshChanged(on);
    }
    std::string text = AutoRefreshStatusText(on);
    // Comparing with the last text sent keeps the frequent pass from rewriting the panel; the
    // first call always writes, since the optional starts empty.
    if (text != autoRefreshText_) {
        autoRefreshText_ = std::move(text);
        port_.SetStatusPanel(1, *autoRefreshText_);
    }
}

void RefreshCycle::StartTimer() {
    timerRunning_ = true;
    port_.StartTimer();
}

void RefreshCycle::StopTimer() {
    timerRunning_ = false;
    port_.StopTimer();
}

void RefreshCycle::SetTimerInterval(std::uint32_t milliseconds) {
    timerInterval_ = milliseconds;
    port_.SetTimerInterval(milliseconds);
}

int RefreshCycle::TrackBarPosition() const {
    // Whole seconds, held to the bar's range: 5000 ms gives 5, 500 ms gives 1, 300000 ms gives
    // 200.
    return static_cast<int>(std::clamp<std::uint32_t>(timerInterval_ / 1000u, 1u, 200u));
}

std::string RefreshCycle::TrackBar1Change(int position) {
    // A negative position sets 0 ms, while the returned text still shows the position as given.
    SetTimerInterval(static_cast<std::uint32_t>(std::max(position, 0)) * 1000u);
    return SecondsText(position);
}

void RefreshCycle::ShowFailure(const std::exception& failure) {
    const std::string message = failure.what();
    errorDisplay_.Show([this, &message] { port_.ShowError(message); });
}

std::string RefreshCountText(std::int32_t count) {
    return texts::RefreshCountText(std::to_string(count));
}

std::string SecondsText(int seconds) {
    return texts::SecondsText(std::to_string(seconds));
}

std::string AutoRefreshStatusText(bool on) {
    return on ? std::string(texts::kAutoRefreshRunning) : std::string();
}

}  // namespace konnexa
