#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/activation_refresh.h"
#include "shell/timer_tick.h"
#include "shell/window_port.h"

namespace konnexa {

// The refresh cycle of the window: one dispatcher for the refresh of every page, the count of
// refreshes, the refresh timer with its interval, and the one error display. What a page's
// refresh reads and fills is handed in; the window is reached through the port.
class RefreshCycle {
public:
    explicit RefreshCycle(WindowPort& port);

    // --- State, read by the window's other handlers ---
    // True while no refresh runs; a refresh asked for meanwhile is dropped.
    bool Idle = false;
    std::int32_t RefreshCount = 0;
    // The page of the last refresh, also of one that failed.
    std::int32_t CurrentPage = 0;
    // True from the start of a timer tick until its refresh and the display of its failure are
    // over.
    bool TimerBusy = false;

    // The refresh command of the page `tag` ran, with `hint` its text for the status bar:
    // unless a refresh runs, counts it, shows the page (the options page stays in front), puts
    // the hint into panel 3, lets the window draw once, runs refreshPage and shows the count in
    // panel 1, also when refreshPage failed; the failure goes on to the caller. False when the
    // request was dropped.
    bool ActionExecute(int tag, std::string_view hint, const std::function<void()>& refreshPage);

    // One tick of the refresh timer: with the timer stopped and TimerBusy held, runs work and
    // shows its failure, then starts the timer again. Dropped while a tick runs or an error
    // display is open.
    bool TimerTimer(const std::function<void()>& work);

    // The automatic refresh was switched on or off.
    void AutoRefreshChanged(bool on);
    // The update pass's part: the timer runs exactly while the automatic refresh is on (a
    // running timer is left to count on), and status panel 2 says so.
    void FollowAutoRefresh(bool on);
    bool TimerRunning() const { return timerRunning_; }

    // The refresh timer's interval in milliseconds.
    std::uint32_t TimerInterval() const { return timerInterval_; }
    void SetTimerInterval(std::uint32_t milliseconds);
    // The position of the options page's track bar, in seconds, that shows the interval.
    int TrackBarPosition() const;
    // The track bar was moved to position (seconds): the interval follows; returns the text
    // beside the bar.
    std::string TrackBar1Change(int position);

    // Shows a failure in the standard error display, unless one is open; the message is the
    // failure's text. Returns when the display has been closed.
    void ShowFailure(const std::exception& failure);
    bool ErrorShowing() const { return errorDisplay_.IsOpen(); }

    // Which showings and activations of the window refresh its page.
    ActivationRefresh& Activation() { return activation_; }

private:
    void StartTimer();
    void StopTimer();

    WindowPort& port_;
    std::uint32_t timerInterval_ = 5000;
    bool timerRunning_ = false;
    // What the pass has put into status panel 2; set only when it changes, as the pass runs
    // very often. Nothing before the first pass: the panel starts with its designed text.
    std::optional<std::string> autoRefreshText_;
    ActivationRefresh activation_;
    SingleErrorDisplay errorDisplay_;
};

// The text of status panel 1 after count refreshes.
std::string RefreshCountText(std::int32_t count);
// The text beside the track bar at position seconds.
std::string SecondsText(int seconds);
// The text of status panel 2 while the automatic refresh is on or off.
std::string AutoRefreshStatusText(bool on);

}  // namespace konnexa
