#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_harness.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::ShellHarness;
using testing::Snapshot;

class MainShellTrayTest : public ::testing::Test {
protected:
    MainShellTrayTest() {
        harness_.endpoints->PushTcp(Snapshot({Established(7, 5000)}));
        harness_.endpoints->PushUdp(UdpEndpointSnapshot{{}, false});
        harness_.Create();
        Shell().Commands().SetChecked(CommandId::ByName, false);
        harness_.port.journal.clear();
    }

    MainShell& Shell() { return *harness_.shell; }
    testing::FakeWindowPort& Port() { return harness_.port; }

    ShellHarness harness_;
};

// When the program ends and where the window goes, by the tray option and the desktop's
// notification area.
TEST_F(MainShellTrayTest, TheCloseBoxAndMinimisingFollowTheTrayOption) {
    const struct {
        bool trayOption;
        bool trayAvailable;
        bool closes;
        std::vector<std::string> onClose;
        std::vector<std::string> onMinimize;
    } cases[] = {
        {false, true, true, {}, {}},
        {false, false, true, {}, {}},
        // Hidden, the throughput readings slow down to the tooltip's pace.
        {true,
         true,
         false,
         {"MinimizeWindow"},
         {"ShowTrayIcon", "HideWindow", "StartSampleTimer 3000"}},
        // Without a notification area the window stays minimised with its taskbar entry.
        {true, false, false, {"MinimizeWindow"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trayOption) + std::to_string(c.trayAvailable));
        if (Shell().TrayOption() != c.trayOption) {
            EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
        }
        Port().trayAvailable = c.trayAvailable;
        Port().journal.clear();
        EXPECT_EQ(Shell().CloseRequested(), c.closes);
        EXPECT_EQ(Port().journal, c.onClose);
        Port().journal.clear();
        Shell().Minimized();
        EXPECT_EQ(Port().journal, c.onMinimize);
        EXPECT_FALSE(Port().ended);
    }
}

TEST_F(MainShellTrayTest, ExitEndsTheProgramUnlessTheTrayOptionKeepsIt) {
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    EXPECT_TRUE(Shell().Execute(CommandId::Exit));
    EXPECT_TRUE(Port().minimized);
    EXPECT_FALSE(Port().ended);
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    EXPECT_TRUE(Shell().Execute(CommandId::Exit));
    EXPECT_TRUE(Port().ended);
}

TEST_F(MainShellTrayTest, TerminateEndsTheProgramAlsoWithTheTrayOptionOn) {
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    EXPECT_TRUE(Shell().Execute(CommandId::Terminate));
    EXPECT_TRUE(Port().ended);
    EXPECT_FALSE(Port().minimized);
}

TEST_F(MainShellTrayTest, RestoringTakesTheIconAwayAndBringsTheWindowToTheFront) {
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    Shell().Minimized();
    ASSERT_TRUE(Port().trayIconShown);
    Port().journal.clear();
    Shell().Restored();
    EXPECT_EQ(Port().journal, (std::vector<std::string>{"HideTrayIcon", "RestoreWindow",
                                                        "RaiseWindow", "StartSampleTimer 1000"}));
    EXPECT_TRUE(Port().windowVisible);
}

TEST_F(MainShellTrayTest, TheIconsClickBringsTheWindowBackAndRefreshesOnce) {
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    Shell().Minimized();
    const int refreshes = Shell().Cycle().RefreshCount;
    Shell().TrayClicked();
    EXPECT_TRUE(Port().windowVisible);
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    // The activation that follows the return adds no second refresh.
    Shell().Cycle().Activation().ProgramDeactivated();
    Shell().Activated();
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    // The open command does the same.
    EXPECT_TRUE(Shell().Execute(CommandId::Open));
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 2);
}

TEST_F(MainShellTrayTest, TheFirstShowingAndEachReturnFromAnotherProgramRefresh) {
    EXPECT_TRUE(Shell().WindowShown());
    Shell().FormActivate();
    EXPECT_EQ(Shell().Cycle().RefreshCount, 1);
    EXPECT_FALSE(Shell().WindowShown());
    Shell().Activated();  // the activation of the first showing
    EXPECT_EQ(Shell().Cycle().RefreshCount, 1);
    Shell().Cycle().Activation().ProgramDeactivated();
    Shell().Activated();
    EXPECT_EQ(Shell().Cycle().RefreshCount, 2);
    // Back from the program's own dialog: nothing.
    Shell().Cycle().Activation().OwnWindowActivated();
    Shell().Cycle().Activation().OwnWindowClosed();
    Shell().Activated();
    EXPECT_EQ(Shell().Cycle().RefreshCount, 2);
}

}  // namespace
}  // namespace konnexa
