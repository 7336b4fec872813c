/*
 * Checks RefreshCycle against a FakeWindowPort that records each window call in its journal and
 * runs hooks (whilePending, whileErrorShown) inside those calls, so a test can act while a refresh
 * or an error display is under way. ActionExecute runs a page refresh only while Idle is true. It
 * brings a page to the front, writes the hint and count panels, and clears Idle around the
 * callback. TimerTimer stops the timer for a tick and shows any failure before starting the timer
 * again. FollowAutoRefresh and AutoRefreshChanged keep the timer in step with the automatic
 * refresh, and the track bar converts between milliseconds and whole seconds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_window_port.h"
#include "shell/refresh_cycle.h"

namespace konnexa {
namespace {

using testing::FakeWindowPort;

// A window at rest after its creation: idle, on the connection page.
struct RefreshCycleTest : ::testing::Test {
    // Idle is what lets ActionExecute run; a cycle left with Idle false refuses every refresh, as
    // the second test shows.
    RefreshCycleTest() { cycle.Idle = true; }

    FakeWindowPort port;
    RefreshCycle cycle{port};
};

TEST_F(RefreshCycleTest, ARefreshShowsItsPageAndHintDrawsOnceThenCounts) {
    int refreshed = 0;
    // The callback checks that Idle is false while it runs, so any request arriving during it is
    // refused.
    EXPECT_TRUE(cycle.ActionExecute(PageArp, "ARP Tabelle", [&] {
        ++refreshed;
        EXPECT_FALSE(cycle.Idle);
        port.journal.emplace_back("refresh");
    }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(cycle.Idle);
    EXPECT_EQ(cycle.RefreshCount, 1);
    EXPECT_EQ(cycle.CurrentPage, PageArp);
    EXPECT_EQ(port.page, PageArp);
    EXPECT_EQ(port.panels[0], "1 mal Aktualisiert");
    EXPECT_EQ(port.panels[2], "ARP Tabelle");
    // The page and hint show before pending events are let through and before the refresh, and the
    // count panel is written only after it, which is why it reads 1.
    const std::vector<std::string> expected{"ShowPage 1", "SetStatusPanel 2 ARP Tabelle",
                                            "ProcessPendingEvents", "refresh",
                                            "SetStatusPanel 0 1 mal Aktualisiert"};
    EXPECT_EQ(port.journal, expected);
}

TEST_F(RefreshCycleTest, RequestsWhileARefreshRunsAreDroppedUncounted) {
    // F5 pressed while the refresh lets pending events through.
    bool nestedAccepted = true;
    // The nested call fires inside ProcessPendingEvents, while Idle is false.
    port.whilePending = [&] { nestedAccepted = cycle.ActionExecute(PageConnections, "", {}); };
    int refreshed = 0;
    EXPECT_TRUE(cycle.ActionExecute(PageConnections, "", [&] { ++refreshed; }));
    EXPECT_FALSE(nestedAccepted);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(cycle.RefreshCount, 1);
    EXPECT_TRUE(cycle.Idle);

    // Before the window has been created no refresh runs at all.
    RefreshCycle starting{port};
    // A new RefreshCycle has Idle false, so the call returns false, the callback is skipped
    // (refreshed stays 1) and nothing is counted.
    EXPECT_FALSE(starting.ActionExecute(PageConnections, "", [&] { ++refreshed; }));
    EXPECT_EQ(starting.RefreshCount, 0);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RefreshCycleTest, WhichPageComesToTheFront) {
    const struct {
        int visible;
        int tag;
        int shownAfterwards;
    } cases[] = {
        {PageConnections, PageRoutes, PageRoutes},
        {PageRoutes, PageRoutes, PageRoutes},  // already in front: not shown again
        {PageOptions, PageArp, PageOptions},   // the options page stays in front
        {PageStatistics, 9, PageStatistics},   // a tag that names no page
        {PageStatistics, -1, PageStatistics},
    };
    for (const auto& c : cases) {
        FakeWindowPort window;
        window.page = c.visible;
        RefreshCycle refreshes{window};
        refreshes.Idle = true;
        EXPECT_TRUE(refreshes.ActionExecute(c.tag, "", {}));
        EXPECT_EQ(window.page, c.shownAfterwards) << "visible " << c.visible << " tag " << c.tag;
        // CurrentPage takes the tag even when the shown page did not change, including the tags 9
        // and -1.
        EXPECT_EQ(refreshes.CurrentPage, c.tag);
        const bool moved = c.shownAfterwards != c.visible;
        // ShowPage is the first journal entry just when the page moved: routes over connections
        // moves, ARP over options does not.
        EXPECT_EQ(window.journal.front() == "ShowPage " + std::to_string(c.tag), moved);
    }
}

TEST_F(RefreshCycleTest, AFailedRefreshStillEndsTheRefresh) {
    // The exception passes out of ActionExecute, yet Idle is restored and the count and panel 0
    // still update, so a failed refresh counts as one.
    EXPECT_THROW(cycle.ActionExecute(PageStatistics, "Statistik",
                                     [] { throw std::runtime_error("Keine Berechtigung"); }),
                 std::runtime_error);
    EXPECT_TRUE(cycle.Idle);
    EXPECT_EQ(cycle.RefreshCount, 1);
    EXPECT_EQ(cycle.CurrentPage, PageStatistics);
    EXPECT_EQ(port.panels[0], "1 mal Aktualisiert");
}

TEST_F(RefreshCycleTest, TimerWaitsStoppedUntilTheFailureHasBeenShown) {
    std::vector<bool> stateDuringDisplay;
    port.whileErrorShown = [&] {
        // This snapshot is taken inside the error display: TimerBusy is set, the port's timer is
        // stopped and ErrorShowing is true.
        stateDuringDisplay = {cycle.TimerBusy, port.timerRunning, cycle.ErrorShowing()};
        // Ticks and failures that come while the display's own event loop runs.
        EXPECT_FALSE(cycle.TimerTimer([] {}));
        // A second failure while one is already shown adds nothing, so port.errors keeps only the
        // first message.
        cycle.ShowFailure(std::runtime_error("noch einmal"));
    };
    port.timerRunning = true;
    // The thrown error is caught and shown rather than passed on, so TimerTimer still returns
    // true.
    EXPECT_TRUE(cycle.TimerTimer([] { throw std::runtime_error("Keine Berechtigung"); }));
    EXPECT_EQ(stateDuringDisplay, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(port.errors, std::vector<std::string>{"Keine Berechtigung"});
    EXPECT_FALSE(cycle.TimerBusy);
    EXPECT_TRUE(port.timerRunning);
    EXPECT_FALSE(cycle.ErrorShowing());
    EXPECT_EQ(port.journal.front(), "StopTimer");
    EXPECT_EQ(port.journal.back(), "StartTimer");

    // The next tick that works shows nothing.
    int worked = 0;
    EXPECT_TRUE(cycle.TimerTimer([&] { ++worked; }));
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(port.errors.size(), 1u);
}

TEST_F(RefreshCycleTest, AutomaticRefreshStartsAndStopsTheTimer) {
    cycle.AutoRefreshChanged(true);
    EXPECT_TRUE(port.timerRunning);
    cycle.AutoRefreshChanged(false);
    EXPECT_FALSE(port.timerRunning);
}

TEST_F(RefreshCycleTest, TheUpdatePassKeepsTheTimerWithTheAutomaticRefresh) {
    // The first pass replaces the panel's designed text also when the refresh is off.
    port.panels[1] = "Automatisch aktualisieren";
    // Even a pass with the refresh off writes panel 1.
    cycle.FollowAutoRefresh(false);
    EXPECT_EQ(port.panels[1], "");

    cycle.FollowAutoRefresh(true);
    EXPECT_TRUE(port.timerRunning);
    EXPECT_TRUE(cycle.TimerRunning());
    EXPECT_EQ(port.panels[1], "Automatisch Aktualisieren");

    // Passes that change nothing leave the running timer and the panel alone.
    port.journal.clear();
    cycle.FollowAutoRefresh(true);
    cycle.FollowAutoRefresh(true);
    // The journal stays empty because a pass whose state matches the last one makes no window
    // call.
    EXPECT_TRUE(port.journal.empty());

    // A tick stops the timer only while it runs; the pass after it finds it running again.
    EXPECT_TRUE(cycle.TimerTimer([&] { EXPECT_FALSE(cycle.TimerRunning()); }));
    EXPECT_TRUE(cycle.TimerRunning());

    cycle.FollowAutoRefresh(false);
    EXPECT_FALSE(port.timerRunning);
    EXPECT_EQ(port.panels[1], "");
}

TEST(RefreshCycleTrackBar, ShowsTheIntervalInWholeSecondsAndSetsIt) {
    const struct {
        std::uint32_t interval;
        int position;
    } cases[] = {
        {5000, 5}, {2500, 2}, {1500, 1}, {500, 1}, {300000, 200}, {0, 1},
    };
    // The position is the interval in whole seconds, truncated (2500 gives 2), at least 1 (500 and
    // 0 give 1) and at most 200 (300000 gives 200, not 300).
    for (const auto& c : cases) {
        FakeWindowPort port;
        RefreshCycle cycle{port};
        cycle.SetTimerInterval(c.interval);
        EXPECT_EQ(port.timerInterval, c.interval);
        EXPECT_EQ(cycle.TrackBarPosition(), c.position) << "interval " << c.interval;
    }
    FakeWindowPort port;
    RefreshCycle cycle{port};
    // Moving the bar to 7 returns the caption and sets 7 × 1000 = 7000 ms on both the cycle and
    // the port.
    EXPECT_EQ(cycle.TrackBar1Change(7), "7 Sekunden");
    EXPECT_EQ(cycle.TimerInterval(), 7000u);
    EXPECT_EQ(port.timerInterval, 7000u);
}

}  // namespace
}  // namespace konnexa
