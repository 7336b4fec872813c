// The native main window, made off screen over fake seams and driven by the messages its
// menus, lists, tab control, tray icon and a second start send it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <thread>

#include "monitor/connection_sort.h"
#include "platform/windows/get_name_info_resolver.h"
#include "platform/windows/wide_text.h"
#include "win32/instance.h"
#include "win32/menus.h"
#include "win32/tray_icon.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

// Column indices of the connection list as ItemText and the list-view messages take them, with the
// first column as 0.
constexpr int kRemoteAddressColumn = 3;
constexpr int kStatusColumn = 5;

// Each test starts from the harness that WindowTest provides; Connections asks the harness for the
// connection list's handle on every call.
class MainWindowTest : public WindowTest {
protected:
    HWND Connections() { return harness.List(ShellList::Connections); }
};

TEST_F(MainWindowTest, StatusPanelsGrowToTheTextsTheyShow) {
    // Switching these two commands changes the panel texts, so the widths are checked against
    // longer texts than the ones the window starts with.
    harness.Command(CommandId::AutoRefresh);
    harness.Command(CommandId::Interface);
    HWND bar = harness.Bar();
    EXPECT_EQ(PanelText(bar, 1), "Automatisch Aktualisieren");
    // A context from GetDC starts with the default font, so the bar's own font must be selected
    // before measuring, or the extent would not match what the bar draws.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0));
    for (int panel = 0; panel < 3; ++panel) {
        const std::wstring text = WideFromUtf8(PanelText(bar, panel));
        HDC context = GetDC(bar);
        const HGDIOBJ previous = SelectObject(context, font);
        SIZE extent{};
        GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &extent);
        SelectObject(context, previous);
        ReleaseDC(bar, context);
        RECT part{};
        // SB_GETRECT fills the panel's rectangle in the bar's client coordinates, so its width is
        // right minus left.
        SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&part));
        // The bar draws inside the panel's borders, a few pixels in from its left edge.
        EXPECT_GE(part.right - part.left, extent.cx + 8) << "panel " << panel;
    }
}

TEST_F(MainWindowTest, PageCommandFromTheMenuFillsTheListAndCountsTheRefresh) {
    harness.ChoosePage(PageConnections);

    EXPECT_EQ(ItemCount(Connections()), 3);
    EXPECT_EQ(ItemText(Connections(), 0, kLocalPortColumn), "40005");
    EXPECT_EQ(ItemText(Connections(), 2, kRemoteAddressColumn), "192.0.2.7");
    EXPECT_EQ(ItemText(Connections(), 1, kStatusColumn), "HERGESTELLT");
    EXPECT_EQ(PanelText(harness.Bar(), 0), "1 mal Aktualisiert");

    // The ARP page's command, as its shortcut or menu sends it, shows and fills that page.
    MibIpNetRow neighbour;
    neighbour.dwIndex = 3;
    neighbour.dwPhysAddrLen = 6;
    neighbour.bPhysAddr = {0x02, 0xFC, 0, 0, 0, 5};
    neighbour.dwAddr = AddressFromOctets(192, 0, 2, 1);
    neighbour.dwType = 3;
    harness.tables->arpTable.rows = {neighbour};
    harness.Command(CommandId::Arp);
    EXPECT_EQ(Parts(*harness.window).VisiblePage(), PageArp);
    EXPECT_EQ(ItemCount(harness.List(ShellList::Arp)), 1);
    EXPECT_EQ(ItemText(harness.List(ShellList::Arp), 0, 0), "192.0.2.1");
    // The page change counts as a second refresh, and panel 2 names the table now shown.
    EXPECT_EQ(PanelText(harness.Bar(), 0), "2 mal Aktualisiert");
    EXPECT_EQ(PanelText(harness.Bar(), 2), "ARP Tabelle");
}

TEST_F(MainWindowTest, RefreshFollowsTheRowsAndKeepsTheSelectionOnItsRow) {
    harness.ChoosePage(PageConnections);
    // Row 1 is chosen so that a row removed above it moves its index; the test then asks for the
    // selected row instead of assuming its index.
    SelectItem(Connections(), 1);  // the connection to 192.0.2.6

    // One connection goes before the selected one, two come after it.
    harness.endpoints->PushTcp(Snapshot({Established(6, 40006), Established(7, 40007),
                                         Established(8, 40008), Established(9, 40009)}));
    harness.Command(CommandId::Refresh);

    ASSERT_EQ(ItemCount(Connections()), 4);
    const int selected = SelectedItem(Connections());
    ASSERT_GE(selected, 0);
    EXPECT_EQ(ItemText(Connections(), selected, kRemoteAddressColumn), "192.0.2.6");
    EXPECT_EQ(ItemText(Connections(), 3, kRemoteAddressColumn), "192.0.2.9");
}

TEST_F(MainWindowTest, SelectedRowThatGoesTakesTheSelectionAndTheCloseCommandWithIt) {
    harness.ChoosePage(PageConnections);
    SelectItem(Connections(), 0);  // the connection to 192.0.2.5
    ASSERT_TRUE(Parts(*harness.window).Shell().Commands().Enabled(CommandId::CloseConnection));

    harness.endpoints->PushTcp(Snapshot({Established(6, 40006), Established(7, 40007)}));
    harness.Command(CommandId::Refresh);

    ASSERT_EQ(ItemCount(Connections()), 2);
    // -1 means no row is selected, which is also what takes the close command's enabled state
    // away.
    EXPECT_EQ(SelectedItem(Connections()), -1);
    EXPECT_FALSE(Parts(*harness.window).Shell().Commands().Enabled(CommandId::CloseConnection));
}

TEST_F(MainWindowTest, HostNameReplyMessageWritesTheNameIntoItsRow) {
    harness.ChoosePage(PageConnections);
    // Filling the page starts one lookup per remote address; the first one started is for the
    // first row's remote.
    ASSERT_FALSE(harness.resolver->started.empty());
    const auto [handle, address] = harness.resolver->started.front();
    ASSERT_EQ(address, AddressFromOctets(192, 0, 2, 5));

    // The fake resolver stores the name for that handle; the reply message then makes the window
    // read it and write it into the row that asked.
    ASSERT_TRUE(harness.resolver->Answer(handle, 0, "five.example"));
    SendMessageW(harness.window->Handle(), kHostNameReplyMessage, handle, 0);

    EXPECT_EQ(ItemText(Connections(), 0, kRemoteAddressColumn), "five.example");
}

TEST_F(MainWindowTest, CloseCommandAsksAndClosesTheSelectedConnectionOnlyOnYes) {
    const struct {
        int answer;
        std::size_t closed;
        int rowsAfter;
    } cases[] = {{7, 0, 3}, {6, 1, 2}};
    harness.ChoosePage(PageConnections);
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.answer);
        harness.answer = expected.answer;
        harness.questions.clear();
        SelectItem(Connections(), 0);
        const std::string remote = ItemText(Connections(), 0, kRemoteAddressColumn);

        harness.Command(CommandId::CloseConnection);

        ASSERT_EQ(harness.questions.size(), 1U);
        EXPECT_EQ(harness.questions.front(), "Soll die Verbindung wirklich getrennt werden?");
        EXPECT_EQ(harness.closer->calls.size(), expected.closed);
        EXPECT_EQ(ItemCount(Connections()), expected.rowsAfter);
        if (expected.closed > 0) {
            // The closed connection is the one that was selected at row 0, and the refresh after
            // closing drops it from the list.
            EXPECT_EQ(harness.closer->calls.back().dwRemoteAddr, AddressFromOctets(192, 0, 2, 5));
            EXPECT_NE(ItemText(Connections(), 0, kRemoteAddressColumn), remote);
        }
    }
}

TEST_F(MainWindowTest, CloseCommandIsDisabledOffTheConnectionPageAndInTheListsMenu) {
    harness.ChoosePage(PageConnections);
    SelectItem(Connections(), 0);
    // Sending WM_INITMENUPOPUP directly lets the window set the popup's entry states without the
    // menu ever being shown.
    HMENU popup = Parts(*harness.window).Menus().PopupMenu1();
    const auto state = [popup](CommandId command) {
        return GetMenuState(popup, static_cast<UINT>(ControlIdOf(command)), MF_BYCOMMAND);
    };
    SendMessageW(harness.window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(state(CommandId::CloseConnection) & MF_GRAYED, 0U);
    EXPECT_NE(state(CommandId::ByName) & MF_CHECKED, 0U);

    // Off the connection page the three connection-only commands are grayed, while ShowUdp and
    // Refresh stay available.
    harness.ChoosePage(PageAdapters);
    SendMessageW(harness.window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    for (CommandId command :
         {CommandId::CloseConnection, CommandId::ByName, CommandId::AllEndpoints}) {
        EXPECT_NE(state(command) & MF_GRAYED, 0U) << static_cast<int>(command);
    }
    EXPECT_EQ(state(CommandId::ShowUdp) & MF_GRAYED, 0U);
    EXPECT_EQ(state(CommandId::Refresh) & MF_GRAYED, 0U);

    // Its shortcut does nothing there either.
    harness.Command(CommandId::CloseConnection);
    EXPECT_TRUE(harness.questions.empty());
}

// Where the platform cannot close IPv6 connections, choosing one grays the close command in the
// list's menu and the status bar says why.
TEST_F(MainWindowTest, AnIpv6ConnectionThatCannotBeClosedGraysTheCloseCommandWithItsReason) {
    // With closesIpv6 off, the window must refuse an IPv6 row before asking the user or calling
    // the closer.
    harness.closer->closesIpv6 = false;
    Tcp6EndpointRow connection;
    connection.ucLocalAddr[15] = 1;
    connection.dwLocalPort = PortField(40100);
    connection.ucRemoteAddr[15] = 1;
    connection.dwRemotePort = PortField(8080);
    connection.dwState = kTcpStateEstablished;
    harness.endpoints->PushTcp6(Tcp6EndpointSnapshot{{connection}, false});
    harness.ChoosePage(PageConnections);
    int ipv6Item = -1;
    // The loop keeps the last row whose protocol text starts with "TCPv6"; the IPv4 rows from the
    // default endpoints are still in the list.
    for (int item = 0; item < ItemCount(Connections()); ++item) {
        if (ItemText(Connections(), item, 0).starts_with("TCPv6")) {
            ipv6Item = item;
        }
    }
    ASSERT_GE(ipv6Item, 0);
    SelectItem(Connections(), ipv6Item);
    HMENU popup = Parts(*harness.window).Menus().PopupMenu1();
    SendMessageW(harness.window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    const UINT state = GetMenuState(
        popup, static_cast<UINT>(ControlIdOf(CommandId::CloseConnection)), MF_BYCOMMAND);
    EXPECT_NE(state & MF_GRAYED, 0U);
    EXPECT_EQ(PanelText(harness.Bar(), 3), "IPv6-Verbindungen kann das System nicht trennen");
    harness.Command(CommandId::CloseConnection);
    EXPECT_TRUE(harness.questions.empty());
    EXPECT_TRUE(harness.closer->calls6.empty());

    // Selecting any other row, an IPv4 connection, enables the close command again.
    SelectItem(Connections(), ipv6Item == 0 ? 1 : 0);
    EXPECT_TRUE(Parts(*harness.window).Shell().Commands().Enabled(CommandId::CloseConnection));
}

TEST_F(MainWindowTest, HeaderClickSortsDescendingAndMarksTheColumn) {
    harness.ChoosePage(PageConnections);
    // The first click on a column sorts it descending, so 40007 comes first.
    harness.ClickHeader(kLocalPortColumn);

    EXPECT_EQ(ItemText(Connections(), 0, kLocalPortColumn), "40007");
    EXPECT_EQ(ItemText(Connections(), 2, kLocalPortColumn), "40005");
    // LVM_GETSELECTEDCOLUMN returns the column the list shades as sorted.
    EXPECT_EQ(SendMessageW(Connections(), LVM_GETSELECTEDCOLUMN, 0, 0), kLocalPortColumn);
    // The header draws the mark from the list's pictures.
    HWND header = ListView_GetHeader(Connections());
    EXPECT_NE(Header_GetImageList(header), nullptr);
    const auto headerItem = [header](int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        Header_GetItem(header, column, &item);
        return item;
    };
    EXPECT_NE(headerItem(kLocalPortColumn).fmt & HDF_IMAGE, 0);
    EXPECT_EQ(headerItem(kLocalPortColumn).iImage, ConnectionSort::kDescendingImage);

    // A second click on the same column flips the order to ascending and swaps the header's image.
    harness.ClickHeader(kLocalPortColumn);
    EXPECT_EQ(ItemText(Connections(), 0, kLocalPortColumn), "40005");
    EXPECT_EQ(headerItem(kLocalPortColumn).iImage, ConnectionSort::kAscendingImage);
    // Another column takes the mark away.
    harness.ClickHeader(kLocalPortColumn + 1);
    EXPECT_EQ(headerItem(kLocalPortColumn).fmt & HDF_IMAGE, 0);
}

TEST_F(MainWindowTest, WithTheTrayOptionCloseGoesToTheTrayAndTheIconBringsTheWindowBack) {
    ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
    // Toggles the tray option on; WM_CLOSE then hides the window and shows the icon instead of
    // posting a quit.
    harness.Command(CommandId::TrayIcon);

    SendMessageW(harness.window->Handle(), WM_CLOSE, 0, 0);
    PumpMessages(*harness.window);
    EXPECT_FALSE(QuitPosted());
    EXPECT_FALSE(IsWindowVisible(harness.window->Handle()));
    EXPECT_TRUE(Parts(*harness.window).Tray().Shown());

    const std::string countBefore = PanelText(harness.Bar(), 0);
    // lParam carries the mouse message the icon received; a left button release brings the window
    // back and refreshes its page.
    SendMessageW(harness.window->Handle(), kTrayIconMessage, 0, WM_LBUTTONUP);
    PumpMessages(*harness.window);
    EXPECT_TRUE(IsWindowVisible(harness.window->Handle()));
    EXPECT_FALSE(Parts(*harness.window).Tray().Shown());
    EXPECT_NE(PanelText(harness.Bar(), 0), countBefore);  // the current page was refreshed
}

TEST_F(MainWindowTest, WithoutTheTrayOptionCloseEndsTheProgram) {
    // With the option off, WM_CLOSE posts the quit message at once and leaves no icon behind.
    SendMessageW(harness.window->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(Parts(*harness.window).Tray().Shown());
}

TEST_F(MainWindowTest, TerminateEndsTheLoopAndTheSettingsAreWrittenOnTheWayOut) {
    // Terminate quits even with the tray option on, unlike WM_CLOSE.
    harness.Command(CommandId::TrayIcon);
    harness.Command(CommandId::Terminate);
    EXPECT_TRUE(QuitPosted());

    // Destroying the window is the way out that writes the settings; the file is read in binary so
    // the CRLF line ends survive for the search.
    harness.window.reset();
    std::ifstream file(harness.SettingsFile(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("[MainForm]\r\n"), std::string::npos);
    EXPECT_NE(content.find("ShowTrayIcon=1\r\n"), std::string::npos);
}

// The end of the Windows session ends the program as "Konnexa beenden" does, also with the
// tray option on, and the settings are written before the session takes the process.
TEST_F(MainWindowTest, TheEndOfTheSessionEndsTheProgramWithTheSettingsWritten) {
    HWND main = harness.window->Handle();
    harness.Command(CommandId::TrayIcon);
    // TRUE lets the session end; no quit may be posted yet, since the session could still be
    // cancelled.
    EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(QuitPosted());
    // wParam TRUE means the session really ends; the shell is destroyed and the settings written
    // while this message is handled, without resetting the window.
    SendMessageW(main, WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(Parts(*harness.window).Shell().Destroyed());
    std::ifstream file(harness.SettingsFile(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("ShowTrayIcon=1\r\n"), std::string::npos);
}

// Every entry of the menus is a command of the shell's table, with the caption and the
// shortcut text the table gives.
TEST_F(MainWindowTest, EveryMenuEntryIsACommandWithItsShortcutText) {
    HMENU bar = GetMenu(harness.window->Handle());
    ASSERT_NE(bar, nullptr);
    const auto textOf = [](HMENU menu, int position) {
        wchar_t text[256] = {};
        // Reads the entry's text by position; a tab inside the text separates the caption from the
        // shortcut text.
        GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
        return Utf8FromWide(text);
    };
    std::vector<std::string> entries;
    for (int menu = 0; menu < GetMenuItemCount(bar); ++menu) {
        HMENU sub = GetSubMenu(bar, menu);
        for (int position = 0; position < GetMenuItemCount(sub); ++position) {
            const int id = static_cast<int>(GetMenuItemID(sub, position));
            // Separators carry no command, so they are skipped before the id is looked up.
            if ((GetMenuState(sub, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) !=
                0) {
                continue;
            }
            // The ASSERT stops at the first entry whose id maps to no command of the table, naming
            // its text.
            const auto command = CommandOfControlId(id);
            ASSERT_TRUE(command.has_value()) << textOf(sub, position);
            EXPECT_EQ(textOf(sub, position),
                      Parts(*harness.window).Shell().Commands().Info(*command).menuText);
            entries.push_back(textOf(sub, position));
        }
    }
    // Only a subset of entries is checked, each with the caption and shortcut text the table
    // gives.
    const std::vector<std::string> expected = {
        "Hinweise in der Statusbar", "In Infobereich minimieren", "Verbindungen filtern\tStrg+F",
        "Tastaturbelegung",          "Programm IniFile",          "Beenden\tAlt+F4"};
    for (const std::string& entry : expected) {
        EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry;
    }
    // The view menu's switches show their checks.
    harness.Command(CommandId::AutoHint);
    // Hints start switched on, so one toggle must clear the entry's check.
    EXPECT_EQ(GetMenuState(bar, static_cast<UINT>(ControlIdOf(CommandId::AutoHint)), MF_BYCOMMAND) &
                  MF_CHECKED,
              0U);
}

TEST_F(MainWindowTest, SettingsFileIsWrittenInTheWindowsCodePage) {
    // The log file's name, chosen with the options page's "..." button.
    HWND panel = GetDlgItem(harness.window->Handle(), IdPanel);
    HWND button = GetDlgItem(panel, IdLogFileButton);
    ASSERT_NE(button, nullptr);
    const std::string logFile = harness.folder.Path().string() + "\\Prüfung.txt";
    // saveAnswer stands in for the name the save dialog returns when the button is clicked.
    harness.saveAnswer = logFile;
    SendMessageW(button, BM_CLICK, 0, 0);
    ASSERT_EQ(Parts(*harness.window).Shell().LogFileName(), logFile);
    EXPECT_EQ(WindowText(GetDlgItem(panel, IdLogFileEdit)), logFile);

    harness.window.reset();
    std::ifstream file(harness.SettingsFile(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    std::string stored = logFile;
    // The source text holds ü in UTF-8; in the Windows code page it is the single byte 0xFC, which
    // is what the file must contain.
    stored.replace(stored.find("ü"), std::string("ü").size(), "\xFC");
    EXPECT_NE(content.find("LastFile=" + stored + "\r\n"), std::string::npos) << content;
}

TEST_F(MainWindowTest, SecondStartFindsTheRunningWindowAndBringsItBack) {
    // Shown and then hidden, so that the second start has to make the window visible again.
    ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
    ShowWindow(harness.window->Handle(), SW_HIDE);
    std::atomic<bool> done{false};
    std::atomic<bool> found{false};
    // ActivateRunningInstance waits for the running window, whose messages are handled only while
    // this thread pumps them, so it runs on its own thread.
    std::thread secondStart([&] {
        found = ActivateRunningInstance(std::chrono::milliseconds(2000));
        done = true;
    });
    // The running program's loop answers the second start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // MsgWaitForMultipleObjects sleeps up to 50 ms or until input arrives; the loop pumps until
    // the second start returns or the 20 second deadline passes.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpMessages(*harness.window);
    }
    secondStart.join();

    EXPECT_TRUE(found);
    EXPECT_TRUE(IsWindowVisible(harness.window->Handle()));
    EXPECT_FALSE(IsIconic(harness.window->Handle()));
}

TEST_F(MainWindowTest, ShortcutsRunTheirCommandsAndCtrlTabChoosesTheNextPage) {
    HWND list = Connections();
    // Ctrl+R switches auto refresh on.
    PressKeys(*harness.window, list, 'R', {VK_CONTROL});
    EXPECT_TRUE(Parts(*harness.window).Shell().Commands().Checked(CommandId::AutoRefresh));

    // Alt+2 chooses the addresses page, which sets the table name in panel 2.
    PressKeys(*harness.window, list, '2', {VK_MENU});
    EXPECT_EQ(Parts(*harness.window).VisiblePage(), PageAddresses);
    EXPECT_EQ(PanelText(harness.Bar(), 2), "IP Address Tabelle");

    // Ctrl+Tab goes one page forward from addresses to adapters; two Ctrl+Shift+Tab steps back
    // from adapters land on the ARP page.
    PressKeys(*harness.window, list, VK_TAB, {VK_CONTROL});
    EXPECT_EQ(Parts(*harness.window).VisiblePage(), PageAdapters);
    PressKeys(*harness.window, list, VK_TAB, {VK_CONTROL, VK_SHIFT});
    PressKeys(*harness.window, list, VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Parts(*harness.window).VisiblePage(), PageArp);
    EXPECT_EQ(PanelText(harness.Bar(), 2), "ARP Tabelle");  // chosen like its tab
}

TEST_F(MainWindowTest, ActivationFromAnotherProgramRefreshesButTheReturnFromOwnWindowsDoesNot) {
    harness.window->Show(SW_SHOWNOACTIVATE);
    PumpMessages(*harness.window);  // the first showing's refresh
    const std::string afterShowing = PanelText(harness.Bar(), 0);
    EXPECT_EQ(afterShowing, "1 mal Aktualisiert");

    // One of the program's own windows comes and goes, as a dialog does.
    HWND ownWindow = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(ownWindow, nullptr);
    HWND main = harness.window->Handle();
    // lParam names the window that gains or loses activation; since it is one of the program's own
    // windows, the activation must not refresh.
    SendMessageW(main, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
                 reinterpret_cast<LPARAM>(ownWindow));
    SendMessageW(main, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(ownWindow));
    DestroyWindow(ownWindow);
    EXPECT_EQ(PanelText(harness.Bar(), 0), afterShowing);

    // Another program had the focus.
    SendMessageW(main, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(main, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_EQ(PanelText(harness.Bar(), 0), "2 mal Aktualisiert");
}

TEST_F(MainWindowTest, MenuEntryHintGoesToTheFourthPanelOnlyWhileHintsAreOn) {
    HWND main = harness.window->Handle();
    // WM_MENUSELECT carries the command's id in the low word and the menu handle in lParam, as a
    // highlighted menu entry sends it.
    const auto select = [main](CommandId command) {
        SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(ControlIdOf(command), MF_STRING),
                     reinterpret_cast<LPARAM>(GetMenu(main)));
    };
    // Hints are on from the start, so the highlighted entry's hint shows in panel 3.
    select(CommandId::Refresh);
    EXPECT_EQ(PanelText(harness.Bar(), 3), "Aktualisieren (F5)");

    // Hints off: selecting AutoRefresh leaves panel 3 with the earlier hint instead of replacing
    // it.
    harness.Command(CommandId::AutoHint);
    select(CommandId::AutoRefresh);
    EXPECT_EQ(PanelText(harness.Bar(), 3), "Aktualisieren (F5)");
}

}  // namespace
}  // namespace konnexa::testing
