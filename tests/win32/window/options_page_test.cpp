// The options page of the native window: its controls hand what the person does to the shell.
#include <gtest/gtest.h>

#include "window_test_support.h"

namespace konnexa::testing {
namespace {

using OptionsPageTest = WindowTest;

TEST_F(OptionsPageTest, OptionsPageControlsReachTheShell) {
    HWND main = harness.window->Handle();
    HWND panel = GetDlgItem(main, IdPanel);
    ASSERT_NE(panel, nullptr);
    HWND trackBar = GetDlgItem(panel, IdTrackBar);
    HWND autoRefresh = GetDlgItem(panel, IdAutoRefreshBox);
    ASSERT_NE(trackBar, nullptr);
    ASSERT_NE(autoRefresh, nullptr);

    // The person moves the track bar to 10 seconds.
    SendMessageW(trackBar, TBM_SETPOS, TRUE, 10);
    SendMessageW(panel, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackBar));
    EXPECT_EQ(Parts(*harness.window).Shell().TimerInterval(), 10000U);

    // The check box is the automatic refresh's command: the timer runs, panel 2 says so.
    SendMessageW(autoRefresh, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(autoRefresh, BM_GETCHECK, 0, 0), BST_CHECKED);
    Parts(*harness.window).Shell().ACLUpdate();
    EXPECT_TRUE(Parts(*harness.window).Shell().Cycle().TimerRunning());
    EXPECT_EQ(PanelText(harness.Bar(), 1), "Automatisch Aktualisieren");
    SendMessageW(autoRefresh, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(autoRefresh, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
}  // namespace konnexa::testing
