// The connection page grouped by process in the native window: the switch shows one line per
// process, painted across the row by the list's custom draw; Enter, a double-click and the
// marker open and close a group; the close command is grey while a group's line is selected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/connection_view.h"
#include "shell/grouped_lines.h"
#include "win32/menus.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

constexpr std::uint32_t kSshd = 812;
constexpr std::uint32_t kBrowser = 900;

TcpEndpointRow Owned(TcpEndpointRow row, std::uint32_t pid) {
    row.dwOwningPid = pid;
    return row;
}

class GroupedPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& processes = static_cast<FakeProcessSource&>(*harness.platform.processes);
        processes.Add(kSshd, {"sshd.exe", "C:\\Programme\\sshd.exe"});
        processes.Add(kBrowser, {"browser.exe", "C:\\Programme\\browser.exe"});
        harness.endpoints->PushTcp(TcpEndpointSnapshot{
            {Owned(Listening(22), kSshd), Owned(Established(1, 5000), kBrowser),
             Owned(Established(2, 5001), kBrowser), Owned(Established(3, 5002), kSshd)},
            true});
        harness.endpoints->PushUdp(UdpEndpointSnapshot{});
        harness.Create();
        Parts(*harness.window).Shell().Commands().SetChecked(CommandId::ByName, false);
        harness.ChoosePage(PageConnections);
        PumpMessages(*harness.window);
    }

    HWND Connections() { return harness.List(ShellList::Connections); }
    const GroupedLines& Lines() { return Parts(*harness.window).Shell().ConnectionPage().Lines(); }
    // The item's text as the list paints it: a group's line, or the row's local port.
    std::string Shown(int item) {
        const std::size_t entry = Parts(*harness.window)
                                      .View(ShellList::Connections)
                                      .EntryOf(static_cast<std::size_t>(item));
        if (ReportListView::IsGroupEntry(entry)) {
            return Lines().Text(entry - ReportListView::kGroupEntry);
        }
        return "  " + ItemText(Connections(), item, kLocalPortColumn);
    }
    std::vector<std::string> AllShown() {
        std::vector<std::string> shown;
        for (int item = 0; item < ItemCount(Connections()); ++item) {
            shown.push_back(Shown(item));
        }
        return shown;
    }
    // What the list's custom draw answers for an item about to be painted.
    LRESULT ItemDraw(int item) {
        HWND list = Connections();
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)),
                         static_cast<UINT>(NM_CUSTOMDRAW)};
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
        draw.nmcd.hdc = GetDC(list);
        const LRESULT result = SendMessageW(harness.window->Handle(), WM_NOTIFY,
                                            draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
        ReleaseDC(list, draw.nmcd.hdc);
        return result;
    }
    void Key(UINT key) {
        MSG message{Connections(), WM_KEYDOWN, key, 0, 0, {}};
        Parts(*harness.window).DispatchOne(message);
        PumpMessages(*harness.window);
    }
    // A click (or a double-click) at x pixels from the item's left edge.
    void Click(int item, int x, bool twice) {
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(Connections(), LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&row));
        const LPARAM at = MAKELPARAM(row.left + x, (row.top + row.bottom) / 2);
        SendMessageW(Connections(), twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(Connections(), WM_LBUTTONUP, 0, at);
        PumpMessages(*harness.window);
    }
    UINT CloseState() {
        HMENU popup = Parts(*harness.window).Menus().PopupMenu1();
        SendMessageW(harness.window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                     0);
        return GetMenuState(popup, static_cast<UINT>(ControlIdOf(CommandId::CloseConnection)),
                            MF_BYCOMMAND);
    }

    WindowHarness harness;
};

TEST_F(GroupedPageTest, TheSwitchShowsOneLinePerProcessThatOpensToItsRows) {
    ASSERT_EQ(ItemCount(Connections()), 4);
    harness.Command(CommandId::GroupByProcess);
    PumpMessages(*harness.window);
    EXPECT_TRUE(Parts(*harness.window).Shell().Commands().Checked(CommandId::GroupByProcess));
    const std::string sshd = "812 C:\\Programme\\sshd.exe – 1 Verbindung, 1 abhörend";
    const std::string browser = "900 C:\\Programme\\browser.exe – 2 Verbindungen";
    EXPECT_EQ(AllShown(), (std::vector<std::string>{"► " + sshd, "► " + browser}));
    // The group's line is painted by the view itself; a row's by the list as before.
    EXPECT_EQ(ItemDraw(0), CDRF_SKIPDEFAULT);

    // Enter opens the selected group; its rows follow it in the list's order.
    SelectItem(Connections(), 1);
    PumpMessages(*harness.window);
    Key(VK_RETURN);
    EXPECT_EQ(AllShown(),
              (std::vector<std::string>{"► " + sshd, "▼ " + browser, "  5000", "  5001"}));
    EXPECT_EQ(SelectedItem(Connections()), 1);
    EXPECT_EQ(ItemDraw(2), CDRF_NOTIFYSUBITEMDRAW);
    // Enter again closes it, a double-click on the other group's text opens that one.
    Key(VK_RETURN);
    EXPECT_EQ(ItemCount(Connections()), 2);
    Click(0, 120, true);
    EXPECT_EQ(AllShown(),
              (std::vector<std::string>{"▼ " + sshd, "  22", "  5002", "► " + browser}));
    // A click on the marker closes it; right and left open and close as in a tree.
    Click(0, 4, false);
    EXPECT_EQ(ItemCount(Connections()), 2);
    EXPECT_EQ(SelectedItem(Connections()), 0);
    Key(VK_RIGHT);
    EXPECT_EQ(ItemCount(Connections()), 4);
    Key(VK_LEFT);
    EXPECT_EQ(ItemCount(Connections()), 2);

    // Back to the flat list: every row again.
    harness.Command(CommandId::GroupByProcess);
    PumpMessages(*harness.window);
    EXPECT_EQ(ItemCount(Connections()), 4);
    EXPECT_EQ(ItemText(Connections(), 1, kLocalPortColumn), "5000");
    EXPECT_TRUE(harness.errors.empty());
}

TEST_F(GroupedPageTest, AGroupsLineGreysTheCloseCommandAndARefreshKeepsTheSelection) {
    harness.Command(CommandId::GroupByProcess);
    SelectItem(Connections(), 1);
    Key(VK_RETURN);
    // A connection's line: the command is there, as in the flat list.
    SelectItem(Connections(), 2);
    PumpMessages(*harness.window);
    ASSERT_EQ(Shown(2), "  5000");
    EXPECT_EQ(CloseState() & MF_GRAYED, 0U);
    // A group's line: grey, and the status bar shows the group.
    SelectItem(Connections(), 1);
    PumpMessages(*harness.window);
    EXPECT_NE(CloseState() & MF_GRAYED, 0U);
    EXPECT_EQ(PanelText(harness.Bar(), 3), Lines().Text(1));

    // A refresh with a new connection of the browser keeps its group open and selected.
    harness.endpoints->PushTcp(TcpEndpointSnapshot{
        {Owned(Listening(22), kSshd), Owned(Established(1, 5000), kBrowser),
         Owned(Established(2, 5001), kBrowser), Owned(Established(3, 5002), kSshd),
         Owned(Established(4, 5003), kBrowser)},
        true});
    harness.Command(CommandId::Refresh);
    PumpMessages(*harness.window);
    EXPECT_EQ(ItemCount(Connections()), 5);
    EXPECT_EQ(SelectedItem(Connections()), 1);
    EXPECT_NE(Shown(1).find("3 Verbindungen"), std::string::npos) << Shown(1);
    EXPECT_NE(CloseState() & MF_GRAYED, 0U);
    EXPECT_TRUE(harness.errors.empty());
}

}  // namespace
}  // namespace konnexa::testing
