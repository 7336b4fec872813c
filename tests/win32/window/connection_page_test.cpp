// The connection page's view in the native window: the filter field above the list, the rows
// the shell names, the marks' colours as the list's custom draw asks for them, the change line
// and the row count beside the field, and the traffic columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "shell/connection_view.h"
#include "shell/row_colours.h"
#include "win32/row_pictures.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

// Types text into a field as the keyboard does, one character after another.
void Type(HWND field, const std::wstring& text) {
    for (const wchar_t character : text) {
        SendMessageW(field, WM_CHAR, character, 0);
    }
}

TcpEndpointRow Closing(std::uint8_t lastOctet, std::uint16_t port) {
    TcpEndpointRow row = Established(lastOctet, port);
    row.dwState = kTcpStateCloseWait;
    return row;
}

class ConnectionPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<TcpEndpointRow> rows;
        for (std::uint16_t port = 5000; port < 5020; ++port) {
            rows.push_back(Established(static_cast<std::uint8_t>(1 + port % 2), port));
        }
        rows_ = rows;
        harness.endpoints->PushTcp(Snapshot(rows));
        harness.endpoints->PushUdp(UdpEndpointSnapshot{});
        harness.Create();
        Parts(*harness.window).Shell().Commands().SetChecked(CommandId::ByName, false);
        Parts(*harness.window).Shell().Monitor().clock = [this] { return now_; };
        harness.ChoosePage(PageConnections);
    }

    HWND Connections() { return harness.List(ShellList::Connections); }
    // More connections than the list shows at once, local ports 5000 to 5299.
    static std::vector<TcpEndpointRow> Connections300() {
        std::vector<TcpEndpointRow> rows;
        for (std::uint16_t port = 5000; port < 5300; ++port) {
            rows.push_back(Established(static_cast<std::uint8_t>(1 + port % 2), port));
        }
        return rows;
    }
    HWND Field() { return GetDlgItem(harness.window->Handle(), IdFilterEdit); }
    std::string Facts() { return WindowText(GetDlgItem(harness.window->Handle(), IdFilterFacts)); }
    void Refresh(std::vector<TcpEndpointRow> rows) {
        harness.endpoints->PushTcp(Snapshot(std::move(rows)));
        harness.Command(CommandId::Refresh);
        PumpMessages(*harness.window);
    }
    std::vector<std::string> ShownPorts() {
        std::vector<std::string> ports;
        for (int item = 0; item < ItemCount(Connections()); ++item) {
            ports.push_back(ItemText(Connections(), item, kLocalPortColumn));
        }
        return ports;
    }
    int ItemOfPort(const std::string& port) {
        const std::vector<std::string> ports = ShownPorts();
        const auto found = std::find(ports.begin(), ports.end(), port);
        return found == ports.end() ? -1 : static_cast<int>(found - ports.begin());
    }
    // The background the list's custom draw gives a cell.
    COLORREF CellColour(int item, int column) {
        HWND list = Connections();
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)),
                         static_cast<UINT>(NM_CUSTOMDRAW)};
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
        draw.iSubItem = column;
        SendMessageW(harness.window->Handle(), WM_NOTIFY, draw.nmcd.hdr.idFrom,
                     reinterpret_cast<LPARAM>(&draw));
        return draw.clrTextBk;
    }

    WindowHarness harness;
    std::vector<TcpEndpointRow> rows_;
    std::int64_t now_ = 1000000;
};

COLORREF Ref(RgbColour colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

TEST_F(ConnectionPageTest, TypingIntoTheFilterFieldShowsOnlyTheMatchingRows) {
    Refresh(rows_);
    ASSERT_EQ(ItemCount(Connections()), 20);
    EXPECT_NE(Facts().find("20 von 20 Zeilen"), std::string::npos) << Facts();

    // The empty field says what it is for.
    std::wstring cue(64, L'\0');
    SendMessageW(Field(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue.data()),
                 static_cast<LPARAM>(cue.size()));
    cue.resize(std::wcslen(cue.c_str()));
    EXPECT_EQ(Utf8FromWide(cue), "Text in einer beliebigen Spalte");

    // Ctrl+F takes the focus to the field, from the list.
    harness.window->Show(SW_SHOWNOACTIVATE);
    SetFocus(Connections());
    PressKeys(*harness.window, Connections(), 'F', {VK_CONTROL});
    EXPECT_EQ(GetFocus(), Field());
    EXPECT_EQ(PanelText(harness.Bar(), 3),
              "Zeigt nur Zeilen, die den Text enthalten (Strg+F, Esc leert)");

    Type(Field(), L"501");
    PumpMessages(*harness.window);
    EXPECT_EQ(ShownPorts(), (std::vector<std::string>{"5010", "5011", "5012", "5013", "5014",
                                                      "5015", "5016", "5017", "5018", "5019"}));
    Type(Field(), L"7");
    EXPECT_EQ(ShownPorts(), std::vector<std::string>{"5017"});
    EXPECT_NE(Facts().find("1 von 20 Zeilen"), std::string::npos) << Facts();
    EXPECT_EQ(Parts(*harness.window).Shell().ConnectionPage().FilterText(), "5017");
    // Ctrl+F again selects the field's whole text, so that typing replaces it.
    SetFocus(Connections());
    PressKeys(*harness.window, Connections(), 'F', {VK_CONTROL});
    DWORD from = 1;
    DWORD to = 0;
    SendMessageW(Field(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);

    // The shown row is the list's row: selected, it allows the close command.
    SelectItem(Connections(), 0);
    EXPECT_TRUE(Parts(*harness.window).Shell().Commands().Enabled(CommandId::CloseConnection));

    // The window's shortcuts still work in the field; the field keeps its own keys.
    const bool udp = Parts(*harness.window).Shell().Commands().Checked(CommandId::ShowUdp);
    PressKeys(*harness.window, Field(), 'U', {VK_CONTROL});
    EXPECT_EQ(Parts(*harness.window).Shell().Commands().Checked(CommandId::ShowUdp), !udp);
    EXPECT_EQ(WindowText(Field()), "5017");

    // A refresh keeps the filter; a new row that matches shows up.
    rows_.push_back(Established(9, 50170));
    Refresh(rows_);
    EXPECT_EQ(ShownPorts(), (std::vector<std::string>{"5017", "50170"}));
    // The selection stays on its row, through a refresh that removes rows before it too.
    rows_.erase(rows_.begin(), rows_.begin() + 5);
    Refresh(rows_);
    ASSERT_GE(SelectedItem(Connections()), 0);
    EXPECT_EQ(ItemText(Connections(), SelectedItem(Connections()), kLocalPortColumn), "5017");

    // Escape empties the field and shows every row again.
    SendMessageW(Field(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WindowText(Field()), "");
    EXPECT_EQ(ItemCount(Connections()), 16);
    EXPECT_NE(Facts().find("16 von 16 Zeilen"), std::string::npos) << Facts();
    ASSERT_GE(SelectedItem(Connections()), 0);
    EXPECT_EQ(ItemText(Connections(), SelectedItem(Connections()), kLocalPortColumn), "5017");
    EXPECT_TRUE(harness.errors.empty());
}

TEST_F(ConnectionPageTest, KeystrokesThatChangeTheRowCountLeaveTheListShownAndScrollable) {
    Refresh(Connections300());
    harness.window->Show(SW_SHOWNOACTIVATE);
    PumpMessages(*harness.window);
    const int selected = ItemOfPort("5123");
    ASSERT_GE(selected, 0);
    SelectItem(Connections(), selected);
    // The scroll bar spans the rows the list shows; there is none where they all fit.
    const auto scrollRange = [this] {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE;
        if ((GetWindowLongPtrW(Connections(), GWL_STYLE) & WS_VSCROLL) == 0 ||
            !GetScrollInfo(Connections(), SB_VERT, &info)) {
            return 0;
        }
        return info.nMax - info.nMin + 1;
    };
    const auto expectedRange = [this](int rows) {
        return rows > ListView_GetCountPerPage(Connections()) ? rows : 0;
    };
    ASSERT_EQ(scrollRange(), 300);

    int before = ItemCount(Connections());
    for (const wchar_t* typed : {L"51", L"2", L"z"}) {
        Type(Field(), typed);
        PumpMessages(*harness.window);
        const int rows = ItemCount(Connections());
        ASSERT_NE(rows, before) << WindowText(Field());
        EXPECT_TRUE(IsWindowVisible(Connections())) << WindowText(Field());
        EXPECT_EQ(scrollRange(), expectedRange(rows)) << WindowText(Field());
        // The selection stays on its row while the row is shown.
        if (rows > 0) {
            ASSERT_GE(SelectedItem(Connections()), 0) << WindowText(Field());
            EXPECT_EQ(ItemText(Connections(), SelectedItem(Connections()), kLocalPortColumn),
                      "5123");
        }
        before = rows;
    }
    EXPECT_EQ(before, 0);
    SendMessageW(Field(), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpMessages(*harness.window);
    ASSERT_EQ(ItemCount(Connections()), 300);
    EXPECT_TRUE(IsWindowVisible(Connections()));
    EXPECT_EQ(scrollRange(), 300);
    EXPECT_TRUE(harness.errors.empty());
}

// What a window shows on the screen, frame and children included, as 32-bit pixels.
std::vector<std::uint32_t> Picture(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const BITMAPINFO format = TopDownFormat(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HDC screen = GetWindowDC(window);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> picture(pixels, pixels + static_cast<std::size_t>(width) * height);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return picture;
}

// After keystrokes that change the row count, take the scroll bar away and bring it back, the
// list on the screen, its frame and header included, is what drawing it whole shows.
TEST_F(ConnectionPageTest, KeystrokesLeaveTheListAsDrawingItWholeShowsIt) {
    SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Refresh(Connections300());
    harness.window->Show(SW_SHOWNOACTIVATE);
    PumpMessages(*harness.window);
    const HWND list = Connections();
    const auto hasBar = [list] { return (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0; };
    ASSERT_TRUE(hasBar());
    for (const wchar_t* typed : std::initializer_list<const wchar_t*>{L"51", L"z", nullptr}) {
        if (typed != nullptr) {
            Type(Field(), typed);
        } else {
            SendMessageW(Field(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
        PumpMessages(*harness.window);
        RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_EQ(hasBar(), typed == nullptr || typed[0] != L'z') << ItemCount(list);
        const std::vector<std::uint32_t> shown = Picture(list);
        RedrawWindow(list, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::vector<std::uint32_t> whole = Picture(list);
        ASSERT_EQ(shown.size(), whole.size());
        std::size_t differing = 0;
        for (std::size_t pixel = 0; pixel < shown.size(); ++pixel) {
            differing += shown[pixel] != whole[pixel] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << "after " << (typed != nullptr ? "typing" : "Escape") << ", "
                                 << ItemCount(list) << " rows";
    }
    EXPECT_TRUE(harness.errors.empty());
}

// The list is drawn again only when a keystroke changes the rows it shows: from every row to
// a filter that lets them all through, between two such texts and back to no filter. Its
// header is never drawn again for it.
TEST_F(ConnectionPageTest, KeystrokesThatLeaveTheSameRowsShownDoNotDrawTheListAgain) {
    Refresh(rows_);
    harness.window->Show(SW_SHOWNOACTIVATE);
    const auto drawn = [this] {
        PumpMessages(*harness.window);
        UpdateWindow(Connections());
        return GetUpdateRect(Connections(), nullptr, FALSE) == FALSE;
    };
    ASSERT_TRUE(drawn());
    const auto waiting = [this] { return GetUpdateRect(Connections(), nullptr, FALSE) != FALSE; };
    struct Step {
        const wchar_t* typed;  // nullptr for Escape
        int shown;
        bool drawnAgain;
    };
    for (const Step& step :
         {Step{L"5", 20, false}, Step{L"0", 20, false}, Step{L"1", 10, true}, Step{L"9", 1, true},
          Step{nullptr, 20, true}, Step{L"50", 20, false}, Step{nullptr, 20, false}}) {
        if (step.typed != nullptr) {
            Type(Field(), step.typed);
        } else {
            SendMessageW(Field(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
        EXPECT_EQ(ItemCount(Connections()), step.shown) << WindowText(Field());
        EXPECT_EQ(waiting(), step.drawnAgain) << WindowText(Field());
        EXPECT_EQ(GetUpdateRect(ListView_GetHeader(Connections()), nullptr, FALSE), FALSE)
            << WindowText(Field());
        ASSERT_TRUE(drawn());
    }
    EXPECT_TRUE(harness.errors.empty());
}

// Rows that a keystroke takes out of the list leave nothing of theirs on the screen, and rows
// it brings back are drawn; here all of them fit, and the list has no scroll bar to change.
TEST_F(ConnectionPageTest, RowsAKeystrokeTakesAwayLeaveNothingOnTheScreen) {
    SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Refresh(rows_);
    harness.window->Show(SW_SHOWNOACTIVATE);
    Type(Field(), L"501");
    PumpMessages(*harness.window);
    UpdateWindow(Connections());
    ASSERT_EQ(ItemCount(Connections()), 10);
    ASSERT_EQ(GetWindowLongPtrW(Connections(), GWL_STYLE) & WS_VSCROLL, 0);
    std::vector<RECT> cells(5);
    for (int item = 1; item < 5; ++item) {
        ListView_GetSubItemRect(Connections(), item, kLocalPortColumn, LVIR_BOUNDS,
                                &cells[static_cast<std::size_t>(item)]);
    }
    for (const wchar_t key : {L'9', L'\b'}) {
        const bool filtered = key != L'\b';
        SendMessageW(Field(), WM_CHAR, key, 0);
        PumpMessages(*harness.window);
        UpdateWindow(Connections());
        ASSERT_EQ(ItemCount(Connections()), filtered ? 1 : 10);
        for (int item = 1; item < 5; ++item) {
            RECT inside = cells[static_cast<std::size_t>(item)];
            InflateRect(&inside, -2, -2);  // the grid left out
            EXPECT_EQ(PlaceIsBlank(Connections(), inside), filtered) << "row " << item;
        }
    }
    EXPECT_TRUE(harness.errors.empty());
}

TEST_F(ConnectionPageTest, NewAndChangedRowsAreDrawnInTheShellsColoursAndTheChangeLineSaysSo) {
    Refresh(rows_);
    EXPECT_NE(Facts().find("Letzte Aktualisierung: 0 neu, 0 weg, 0 geändert"), std::string::npos)
        << Facts();
    now_ += 1000;
    std::vector<TcpEndpointRow> next = rows_;
    next[3] = Closing(static_cast<std::uint8_t>(1 + 5003 % 2), 5003);
    next.push_back(Established(9, 6000));
    Refresh(next);
    EXPECT_NE(Facts().find("Letzte Aktualisierung: 1 neu, 0 weg, 1 geändert"), std::string::npos)
        << Facts();

    const ConnectionView& page = Parts(*harness.window).Shell().ConnectionPage();
    EXPECT_EQ(CellColour(ItemOfPort("6000"), 1), Ref(kNewRowColour));
    EXPECT_EQ(CellColour(ItemOfPort("5003"), 1), Ref(kChangedRowColour));
    EXPECT_EQ(CellColour(ItemOfPort("5004"), 1), Ref(kRemoteRowColour));

    // Fading, the colour goes back to the row's own; the shell tells the strength.
    now_ += 4000;
    const COLORREF half = CellColour(ItemOfPort("6000"), 1);
    EXPECT_GT(GetGValue(half), kRemoteRowColour.green);
    EXPECT_LT(GetGValue(half), kNewRowColour.green);
    now_ += 1000;
    EXPECT_EQ(CellColour(ItemOfPort("6000"), 1), Ref(kRemoteRowColour));
    EXPECT_FALSE(page.MarksLive());

    // A filtered list draws its rows by the rows they show.
    now_ -= 5000;
    Type(Field(), L"6000");
    ASSERT_EQ(ItemCount(Connections()), 1);
    EXPECT_EQ(CellColour(0, 1), Ref(kNewRowColour));
    // The sorted column is shaded, the mark in it too.
    harness.ClickHeader(kLocalPortColumn);
    EXPECT_EQ(CellColour(0, kLocalPortColumn), Ref(ShadedColour(kNewRowColour)));
    EXPECT_TRUE(harness.errors.empty());
}

TEST_F(ConnectionPageTest, TrafficColumnsShowBeforeTheProcessColumn) {
    rows_[0].bytesSent = 1048576;
    rows_[0].bytesReceived = 2000;
    rows_[0].trafficKnown = true;
    Refresh(rows_);
    HWND header = ListView_GetHeader(Connections());
    EXPECT_EQ(Header_GetItemCount(header), 7);

    // The same figures a second later: nothing went since.
    now_ += 1000;
    harness.endpoints->PushTcp(Snapshot(rows_));
    harness.Command(CommandId::TrafficColumns);
    PumpMessages(*harness.window);
    ASSERT_EQ(Header_GetItemCount(header), 9);
    std::vector<int> order(9);
    ListView_GetColumnOrderArray(Connections(), 9, order.data());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, kProcessColumn}));
    const int item = ItemOfPort("5000");
    EXPECT_EQ(ItemText(Connections(), item, 7), "1.048.576 (0/s)");
    EXPECT_EQ(ItemText(Connections(), item, 8), "2.000 (0/s)");
    EXPECT_EQ(ItemText(Connections(), ItemOfPort("5001"), 7), "");

    harness.ClickHeader(7);
    EXPECT_EQ(ItemText(Connections(), 0, kLocalPortColumn), "5000");

    // The width the person gives a column stays with it while it is hidden, and is written
    // with the settings.
    ListView_SetColumnWidth(Connections(), 7, 150);
    harness.Command(CommandId::TrafficColumns);
    EXPECT_EQ(Header_GetItemCount(header), 7);
    EXPECT_EQ(Parts(*harness.window).Shell().ConnectionPage().ExtraColumnWidth(0), 150);
    harness.Command(CommandId::TrafficColumns);
    ASSERT_EQ(Header_GetItemCount(header), 9);
    EXPECT_EQ(ListView_GetColumnWidth(Connections(), 7), 150);
    ListView_SetColumnWidth(Connections(), 8, 120);
    harness.window.reset();
    std::ifstream settings(harness.SettingsFile());
    const std::string text{std::istreambuf_iterator<char>(settings),
                           std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("TrafficColumns=150;120;"), std::string::npos) << text;
    EXPECT_TRUE(harness.errors.empty());
}

}  // namespace
}  // namespace konnexa::testing
