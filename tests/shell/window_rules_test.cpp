#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/activation_refresh.h"
#include "shell/timer_tick.h"
#include "shell/window_bounds.h"

namespace konnexa {
namespace {

// --- Which showings and activations refresh ---

TEST(ActivationRefresh, FirstShowingRefreshesOnceAndItsActivationDoesNot) {
    ActivationRefresh rule;
    EXPECT_FALSE(rule.MainWindowActivated());  // not shown yet
    EXPECT_TRUE(rule.WindowShown());
    EXPECT_FALSE(rule.MainWindowActivated());  // the desktop activates the new window
    EXPECT_FALSE(rule.WindowShown());          // shown again after the tray: no second start
    EXPECT_FALSE(rule.MainWindowActivated());
}

TEST(ActivationRefresh, ReturnFromAnotherProgramRefreshesEachTime) {
    ActivationRefresh rule;
    rule.WindowShown();
    for (int i = 0; i < 3; ++i) {
        rule.ProgramDeactivated();
        EXPECT_TRUE(rule.MainWindowActivated());
        EXPECT_FALSE(rule.MainWindowActivated());  // a repeated activation is no return
    }
}

TEST(ActivationRefresh, ReturnFromTheProgramsOwnWindowNeverRefreshes) {
    ActivationRefresh rule;
    rule.WindowShown();

    // The error display opens and is closed with OK.
    rule.OwnWindowActivated();
    rule.OwnWindowClosed();
    EXPECT_FALSE(rule.MainWindowActivated());

    // The focus goes astray for a moment while the display closes.
    rule.OwnWindowActivated();
    rule.OwnWindowClosed();
    rule.ProgramDeactivated();
    EXPECT_FALSE(rule.MainWindowActivated());

    // Away to another program while a dialog is open, back into the dialog, then closing it.
    rule.OwnWindowActivated();
    rule.ProgramDeactivated();
    rule.OwnWindowActivated();
    rule.OwnWindowClosed();
    EXPECT_FALSE(rule.MainWindowActivated());

    // Afterwards a real return from another program refreshes again.
    rule.ProgramDeactivated();
    EXPECT_TRUE(rule.MainWindowActivated());
}

TEST(ActivationRefresh, OpenFromTheTrayRefreshesOnceByItself) {
    ActivationRefresh rule;
    rule.WindowShown();
    rule.ProgramDeactivated();  // the window went to the notification area
    rule.ReturnRefreshed();
    EXPECT_FALSE(rule.MainWindowActivated());
}

// --- The timer's tick ---

struct TickRecorder {
    std::vector<std::string> steps;
    bool fail = false;
    bool* busy = nullptr;

    TimerTickSteps Steps() {
        return {[this] { steps.push_back("stop"); },
                [this] {
                    steps.push_back("work");
                    if (fail) {
                        throw std::runtime_error("Keine Berechtigung");
                    }
                },
                [this](const std::exception& failure) {
                    // The display's own event loop: the timer is stopped and the tick busy.
                    steps.push_back(std::string("show ") + failure.what() +
                                    (*busy ? " busy" : " idle"));
                },
                [this] { steps.push_back("start"); }};
    }
};

TEST(TimerTick, TimerRunsAgainOnlyAfterTheFailureHasBeenShown) {
    bool busy = false;
    TickRecorder recorder;
    recorder.busy = &busy;

    EXPECT_TRUE(RunTimerTick(busy, false, recorder.Steps()));
    EXPECT_EQ(recorder.steps, (std::vector<std::string>{"stop", "work", "start"}));
    EXPECT_FALSE(busy);

    recorder.steps.clear();
    recorder.fail = true;
    EXPECT_TRUE(RunTimerTick(busy, false, recorder.Steps()));
    EXPECT_EQ(recorder.steps,
              (std::vector<std::string>{"stop", "work", "show Keine Berechtigung busy", "start"}));
    EXPECT_FALSE(busy);
}

TEST(TimerTick, TickIsDroppedWhileOneRunsOrAnErrorDisplayIsOpen) {
    TickRecorder recorder;
    bool busy = true;
    recorder.busy = &busy;
    EXPECT_FALSE(RunTimerTick(busy, false, recorder.Steps()));
    busy = false;
    EXPECT_FALSE(RunTimerTick(busy, true, recorder.Steps()));
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_FALSE(busy);
}

TEST(SingleErrorDisplay, NeverTwoAtOnce) {
    SingleErrorDisplay display;
    int shown = 0;
    bool nestedShown = true;
    EXPECT_TRUE(display.Show([&] {
        ++shown;
        EXPECT_TRUE(display.IsOpen());
        // A failure reported from the display's own event loop.
        nestedShown = display.Show([&] { ++shown; });
    }));
    EXPECT_FALSE(nestedShown);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(display.IsOpen());

    // A display that fails itself still leaves room for the next.
    EXPECT_THROW(display.Show([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_TRUE(display.Show([&] { ++shown; }));
    EXPECT_EQ(shown, 2);
}

// --- The window's place at start ---

struct BoundsCase {
    const char* name;
    WindowRect stored;
    std::vector<WindowRect> screens;
    WindowRect expected;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const BoundsCase& c, std::ostream* out) {
    *out << c.name;
}

// The options panel stays centred; a page smaller than it gives negative offsets, halved
// toward zero, so that it overlaps both edges equally.
TEST(CentredPanel, CentresThePanelAlsoInASmallerPage) {
    const struct {
        int pageWidth, pageHeight;
        WindowRect expected;
    } cases[] = {
        {782, 600, {70, 119, 641, 361}}, {641, 361, {0, 0, 641, 361}},
        {642, 362, {0, 0, 641, 361}},    {500, 300, {-70, -30, 641, 361}},
        {0, 0, {-320, -180, 641, 361}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CentredPanel(c.pageWidth, c.pageHeight, 641, 361), c.expected)
            << c.pageWidth << "x" << c.pageHeight;
    }
}

class StartBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

constexpr WindowRect kDesigned{199, 108, 782, 633};
constexpr WindowRect kFullHd{0, 0, 1920, 1050};
constexpr WindowRect kSecond{1920, 0, 1280, 1024};
constexpr WindowRect kSmall{0, 0, 800, 600};

TEST_P(StartBoundsTest, Table) {
    const BoundsCase& c = GetParam();
    EXPECT_EQ(StartBounds(c.stored, kDesigned, c.screens), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartBoundsTest,
    ::testing::Values(
        BoundsCase{"stored bounds on the screen are kept",
                   {10, 20, 800, 600},
                   {kFullHd},
                   {10, 20, 800, 600}},
        BoundsCase{"on the second screen",
                   {2000, 100, 900, 700},
                   {kFullHd, kSecond},
                   {2000, 100, 900, 700}},
        BoundsCase{"huge numbers",
                   {99999999, 99999999, 99999999, 99999999},
                   {kFullHd},
                   {0, 0, 1920, 1050}},
        BoundsCase{"too large for the screen", {0, 0, 5000, 5000}, {kFullHd}, {0, 0, 1920, 1050}},
        BoundsCase{"too large at a place: designed place, moved onto the screen",
                   {100, 100, 5000, 5000},
                   {kFullHd},
                   {0, 0, 1920, 1050}},
        BoundsCase{
            "wider than the screen only", {50, 40, 3000, 500}, {kFullHd}, {0, 108, 1920, 500}},
        BoundsCase{
            "place off every screen", {-5000, 3000, 800, 600}, {kFullHd}, {199, 108, 800, 600}},
        BoundsCase{
            "close box off the right edge", {1500, 10, 800, 600}, {kFullHd}, {199, 108, 800, 600}},
        BoundsCase{
            "status bar below the screen", {10, 900, 800, 600}, {kFullHd}, {199, 108, 800, 600}},
        BoundsCase{"screen gone: place on the primary one",
                   {2000, 100, 900, 700},
                   {kFullHd},
                   {199, 108, 900, 700}},
        BoundsCase{"negative size", {10, 20, -800, -600}, {kFullHd}, {10, 20, 782, 633}},
        BoundsCase{"zero size", {10, 20, 0, 0}, {kFullHd}, {10, 20, 782, 633}},
        BoundsCase{
            "designed bounds on a small screen", {-1, -1, 0, 0}, {kSmall}, {18, 0, 782, 600}},
        BoundsCase{"no screen known", {10, 20, 800, 600}, {}, kDesigned},
        BoundsCase{"most of it on the second screen",
                   {1800, 50, 1000, 600},
                   {kFullHd, kSecond},
                   {1920, 108, 1000, 600}}));

}  // namespace
}  // namespace konnexa
