// The connection list's process cells: a long path too wide for its column keeps its program's
// file name in sight, the control still holds the whole text, and the whole path is the cell's
// hint in the status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/list_cells.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

std::string LongPath(const std::string& fileName) {
    std::string path = "C:\\Programme";
    for (int depth = 0; depth < 12; ++depth) {
        path += "\\ordner-" + std::to_string(depth);
    }
    return path + "\\" + fileName;
}

// The pixels of the right half of a cell, as the control shows them now.
std::vector<COLORREF> RightHalfOfCell(HWND list, int item, int column) {
    RECT cell{};
    ListView_GetSubItemRect(list, item, column, LVIR_BOUNDS, &cell);
    std::vector<COLORREF> pixels;
    HDC context = GetDC(list);
    for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
        for (int x = (cell.left + cell.right) / 2; x < cell.right - 1; ++x) {
            pixels.push_back(GetPixel(context, x, y));
        }
    }
    ReleaseDC(list, context);
    return pixels;
}

class ProcessCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& processes = static_cast<FakeProcessSource&>(*harness.platform.processes);
        processes.Add(4242, {"programm-eins.exe", LongPath("programm-eins.exe")});
        processes.Add(4243, {"programm-zwei.exe", LongPath("programm-zwei.exe")});
        TcpEndpointRow first = Established(7, 50000);
        first.dwOwningPid = 4242;
        TcpEndpointRow second = Established(7, 50001);
        second.dwOwningPid = 4243;
        harness.endpoints->PushTcp(TcpEndpointSnapshot{{first, second}, true});
        harness.Create();
        // On the screen, where the control draws.
        SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 1200, 600,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
        harness.ChoosePage(PageConnections);
        ListView_SetColumnWidth(List(), kProcessColumn, 220);
        PumpMessages(*harness.window);
        UpdateWindow(List());
    }

    HWND List() { return harness.List(ShellList::Connections); }

    int ItemOfPid(const std::string& pid) {
        for (int item = 0; item < ItemCount(List()); ++item) {
            if (ItemText(List(), item, kProcessColumn).find(pid) != std::string::npos) {
                return item;
            }
        }
        return -1;
    }

    WindowHarness harness;
};

TEST_F(ProcessCellTest, ANarrowCellShowsTheEndOfItsPathAndTheControlHoldsAllOfIt) {
    const int first = ItemOfPid("4242");
    const int second = ItemOfPid("4243");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The control's text is the whole one, as the list has it.
    EXPECT_EQ(ItemText(List(), first, kProcessColumn), " 4242 " + LongPath("programm-eins.exe"));

    // The paths differ in their file names only: cut at their ends they would look alike.
    EXPECT_NE(RightHalfOfCell(List(), first, kProcessColumn),
              RightHalfOfCell(List(), second, kProcessColumn));
}

TEST_F(ProcessCellTest, TheMouseOnAProcessCellShowsTheWholePathInTheStatusBar) {
    const int item = ItemOfPid("4243");
    ASSERT_GE(item, 0);
    RECT cell{};
    ASSERT_TRUE(ListView_GetSubItemRect(List(), item, kProcessColumn, LVIR_BOUNDS, &cell));
    const auto moveTo = [&](int x, int y) {
        SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    };
    moveTo((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    EXPECT_EQ(PanelText(harness.Bar(), 3), " 4243 " + LongPath("programm-zwei.exe"));

    // Another column hints nothing of its own.
    SendMessageW(harness.Bar(), SB_SETTEXTW, 3, reinterpret_cast<LPARAM>(L""));
    RECT port{};
    ASSERT_TRUE(ListView_GetSubItemRect(List(), item, 2, LVIR_BOUNDS, &port));
    moveTo((port.left + port.right) / 2, (port.top + port.bottom) / 2);
    EXPECT_EQ(PanelText(harness.Bar(), 3), "");
}

// Filtered, the list's items show other rows than the list's first ones: the hint is the whole
// text of the row under the mouse.
TEST_F(ProcessCellTest, TheHintOfAFilteredListIsTheWholeTextOfTheRowUnderTheMouse) {
    // The process whose row is not the list's first.
    const std::string pid = ItemOfPid("4242") == 0 ? "4243" : "4242";
    const std::string fileName = pid == "4242" ? "programm-eins.exe" : "programm-zwei.exe";
    ASSERT_NE(ItemOfPid(pid), 0);
    HWND field = GetDlgItem(harness.window->Handle(), IdFilterEdit);
    for (const char digit : pid) {
        SendMessageW(field, WM_CHAR, static_cast<WPARAM>(digit), 0);
    }
    PumpMessages(*harness.window);
    ASSERT_EQ(ItemCount(List()), 1);
    ASSERT_EQ(ItemOfPid(pid), 0);

    RECT cell{};
    ASSERT_TRUE(ListView_GetSubItemRect(List(), 0, kProcessColumn, LVIR_BOUNDS, &cell));
    SendMessageW(List(), WM_MOUSEMOVE, 0,
                 MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(PanelText(harness.Bar(), 3), " " + pid + " " + LongPath(fileName));
}

TEST_F(ProcessCellTest, OnlyTheSelectedRowsProcessCellIsDrawnInTheSelectionsColour) {
    const int first = ItemOfPid("4242");
    const int second = ItemOfPid("4243");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    SetFocus(List());
    const COLORREF selection = GetSysColor(GetFocus() == List() ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const auto inSelectionColour = [&](int item) {
        const std::vector<COLORREF> pixels = RightHalfOfCell(List(), item, kProcessColumn);
        return std::count(pixels.begin(), pixels.end(), selection) > 0;
    };
    // One paint after another, the selection moves from row to row.
    for (const int selected : {second, first, second}) {
        SelectItem(List(), selected);
        InvalidateRect(List(), nullptr, TRUE);
        UpdateWindow(List());
        const int other = selected == first ? second : first;
        EXPECT_TRUE(inSelectionColour(selected)) << selected;
        EXPECT_FALSE(inSelectionColour(other)) << other;
    }
}

TEST(MiddleElided, KeepsTheStartAndTheFileNameOfATextThatDoesNotFit) {
    HDC context = CreateCompatibleDC(nullptr);
    SelectObject(context, GetStockObject(DEFAULT_GUI_FONT));
    const auto width = [&](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::wstring path = L"C:\\Programme\\Hersteller\\Werkzeuge\\programm.exe";
    const int whole = width(path);

    // A text that fits stays whole.
    EXPECT_EQ(MiddleElided(context, path, whole), path);

    const std::wstring fileName = L"\\programm.exe";
    const struct {
        const char* what;
        int room;
        bool wholeFileName;
    } cases[] = {
        {"a little short", whole - 1, true},
        {"half", whole / 2, true},
        {"room for the file name only", width(L"C\u2026" + fileName), true},
        {"too little for the file name", width(L"C:\\\u2026.exe"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring shown = MiddleElided(context, path, c.room);
        EXPECT_LE(width(shown), c.room);
        const std::size_t ellipsis = shown.find(L'\u2026');
        ASSERT_NE(ellipsis, std::wstring::npos) << Utf8FromWide(shown);
        const std::wstring head = shown.substr(0, ellipsis);
        const std::wstring tail = shown.substr(ellipsis + 1);
        EXPECT_EQ(path.substr(0, head.size()), head);
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
        if (c.wholeFileName) {
            EXPECT_EQ(tail, fileName);
        } else {
            // The end is kept as far as the start.
            EXPECT_GE(tail.size(), head.size());
        }
        // Little room is left over.
        EXPECT_GT(width(shown) + 2 * width(L"W"), c.room);
    }
    // No room at all: the ellipsis alone, never a broken character.
    EXPECT_EQ(MiddleElided(context, path, 0), L"\u2026");
    const std::wstring pairs = L"\U0001F600\U0001F601\U0001F602\U0001F603";
    const std::wstring shown = MiddleElided(context, pairs, width(pairs) - 1);
    for (std::size_t at = 0; at < shown.size(); ++at) {
        const bool high = shown[at] >= 0xD800 && shown[at] <= 0xDBFF;
        const bool low = shown[at] >= 0xDC00 && shown[at] <= 0xDFFF;
        EXPECT_EQ(high,
                  at + 1 < shown.size() && shown[at + 1] >= 0xDC00 && shown[at + 1] <= 0xDFFF);
        EXPECT_EQ(low, at > 0 && shown[at - 1] >= 0xD800 && shown[at - 1] <= 0xDBFF);
    }
    DeleteDC(context);
}

}  // namespace
}  // namespace konnexa::testing
