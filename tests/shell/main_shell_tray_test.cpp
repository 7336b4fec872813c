#include <gtest/gtest.h>

#include <algorithm>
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

// Without a notification area the option stays as the person set it, and its hint says why
// closing only minimises; the hint is the designed one again once an area is there.
TEST_F(MainShellTrayTest, TheOptionsHintTellsWhenThereIsNoNotificationArea) {
    const std::string designed(CommandTable::DesignedHint(CommandId::TrayIcon));
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    Port().trayAvailable = false;
    Shell().NotificationAreaChanged();
    const std::string without = Shell().Commands().Info(CommandId::TrayIcon).hint;
    EXPECT_TRUE(without.starts_with("Zurzeit gibt es keinen Infobereich")) << without;
    EXPECT_TRUE(without.ends_with(designed)) << without;
    EXPECT_TRUE(Shell().TrayOption());
    EXPECT_FALSE(Shell().CloseRequested());
    Shell().Minimized();
    EXPECT_FALSE(Port().trayIconShown);
    EXPECT_TRUE(Port().windowVisible);

    Port().trayAvailable = true;
    Shell().NotificationAreaChanged();
    EXPECT_EQ(Shell().Commands().Info(CommandId::TrayIcon).hint, designed);
    EXPECT_TRUE(Shell().TrayOption());
}

// A notification area that goes away while the window is hidden in it gives the window back;
// one that goes while the window is shown changes nothing but the hint.
TEST_F(MainShellTrayTest, TheWindowComesBackWhenItsNotificationAreaGoes) {
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    EXPECT_FALSE(Shell().CloseRequested());
    Shell().Minimized();
    ASSERT_TRUE(Port().trayIconShown);
    ASSERT_FALSE(Port().windowVisible);

    Port().journal.clear();
    Port().trayAvailable = false;
    Shell().NotificationAreaChanged();
    EXPECT_FALSE(Port().trayIconShown);
    EXPECT_TRUE(Port().windowVisible);
    const std::vector<std::string>& journal = Port().journal;
    EXPECT_NE(std::find(journal.begin(), journal.end(), "RaiseWindow"), journal.end());

    // Back from the tray, the throughput graph is sampled at its own pace again.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "StartSampleTimer 1000"), journal.end());
    Port().journal.clear();
    Shell().NotificationAreaChanged();
    EXPECT_EQ(std::count(Port().journal.begin(), Port().journal.end(), "RaiseWindow"), 0);

    // When an area comes back, the next close request hides the window in it again.
    Port().trayAvailable = true;
    Shell().NotificationAreaChanged();
    EXPECT_FALSE(Shell().CloseRequested());
    Shell().Minimized();
    EXPECT_TRUE(Port().trayIconShown);
    EXPECT_FALSE(Port().windowVisible);
}

}  // namespace
}  // namespace konnexa
