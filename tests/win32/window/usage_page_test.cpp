// The page "Verbrauch" of the native window: the table of programs drawn from the shell's model,
// its header and its rows handed to the shell, and the charts drawn in the shell's colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/throughput_graph.h"
#include "shell/usage_page.h"
#include "win32/gui_handles.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

constexpr std::uint32_t kBrowser = 900;
constexpr std::uint32_t kBackup = 901;

TcpEndpointRow Connection(std::uint32_t pid, std::uint16_t localPort, std::uint64_t sent,
                          std::uint64_t received) {
    TcpEndpointRow row = Established(1, localPort);
    row.dwOwningPid = pid;
    row.socketId = localPort;
    row.trafficKnown = true;
    row.bytesSent = sent;
    row.bytesReceived = received;
    return row;
}

TcpEndpointSnapshot Traffic(std::uint64_t browserSent, std::uint64_t backupSent) {
    return {{Connection(kBrowser, 5000, browserSent, browserSent / 4),
             Connection(kBackup, 5001, backupSent, backupSent / 4)},
            true};
}

class UsagePageTest : public ::testing::Test {
protected:
    void SetUp() override { Start(1'000, 8'000); }

    // The window over two programs' connections; what they move after its first look counts.
    void Start(std::uint64_t browserSent, std::uint64_t backupSent) {
        auto& processes = static_cast<FakeProcessSource&>(*harness.platform.processes);
        processes.Add(kBrowser, {"browser.exe", "C:\\Programme\\Browser\\browser.exe"});
        processes.Add(kBackup, {"backup.exe", "C:\\Programme\\Backup\\backup.exe"});
        harness.usageDatabase = (harness.folder.Path() / "verbrauch.sqlite").string();
        harness.endpoints->PushTcp6(Tcp6EndpointSnapshot{{}, true});
        harness.endpoints->PushUdp(UdpEndpointSnapshot{});
        harness.Create();
        harness.ChoosePage(PageUsage);
        Tick(Traffic(0, 0));
        Tick(Traffic(0, 0));
        Tick(Traffic(browserSent, backupSent));
        pane = GetDlgItem(harness.window->Handle(), IdUsagePage);
        list = GetDlgItem(pane, IdUsageList);
    }

    // The sample timer's tick with the connections as the tables hold them, then the refresh
    // timer's, as the window's timers run while the page is shown.
    void Tick(TcpEndpointSnapshot connections) {
        harness.endpoints->PushTcp(std::move(connections));
        SendMessageW(harness.window->Handle(), WM_TIMER, Win32WindowPort::kSampleTimerId, 0);
        SendMessageW(harness.window->Handle(), WM_TIMER, Win32WindowPort::kRefreshTimerId, 0);
    }

    const UsagePage& Model() { return Parts(*harness.window).Shell().UsagePageModel(); }

    // The list's cells as the control gives them, row by row.
    std::vector<std::vector<std::string>> Shown() const {
        std::vector<std::vector<std::string>> rows;
        for (int item = 0; item < ItemCount(list); ++item) {
            std::vector<std::string> cells;
            for (int column = 0; column < kUsageColumnCount; ++column) {
                cells.push_back(ItemText(list, item, column));
            }
            rows.push_back(cells);
        }
        return rows;
    }
    std::vector<std::vector<std::string>> ModelCells() {
        std::vector<std::vector<std::string>> rows;
        for (const UsagePageRow& row : Model().Rows()) {
            rows.push_back(row.cells);
        }
        return rows;
    }

    // The sort mark in a column's header: 1 ascending, -1 descending, 0 none.
    int SortMark(int column) const {
        HWND header = ListView_GetHeader(list);
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, column, &item);
        return (item.fmt & HDF_SORTUP) != 0 ? 1 : (item.fmt & HDF_SORTDOWN) != 0 ? -1 : 0;
    }

    // A click on a column header of the usage table, as the list tells its parent.
    void ClickHeader(int column) {
        NMLISTVIEW click{};
        click.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)),
                     static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(pane, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }

    // The pixels of the pane, painted as it paints itself, of a colour.
    int PixelsOf(const RgbColour& colour) const {
        RECT client{};
        GetClientRect(pane, &client);
        HDC screen = GetDC(pane);
        HDC dc = CreateCompatibleDC(screen);
        const UniqueGdiObject bitmap(CreateCompatibleBitmap(screen, client.right, client.bottom));
        ReleaseDC(pane, screen);
        int count = 0;
        {
            const Selected into(dc, bitmap.Get());
            SendMessageW(pane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            const COLORREF wanted = RGB(colour.red, colour.green, colour.blue);
            for (int y = 0; y < client.bottom; ++y) {
                for (int x = 0; x < client.right; ++x) {
                    count += GetPixel(dc, x, y) == wanted ? 1 : 0;
                }
            }
        }
        DeleteDC(dc);
        return count;
    }

    WindowHarness harness;
    HWND pane = nullptr;
    HWND list = nullptr;
};

TEST_F(UsagePageTest, TheTableShowsTheModelsRowsWithItsSortMark) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Parts(*harness.window).VisiblePage(), PageUsage);
    EXPECT_NE(GetWindowLongW(pane, GWL_STYLE) & WS_VISIBLE, 0);
    ASSERT_EQ(Model().Rows().size(), 2u);
    EXPECT_EQ(Shown(), ModelCells());
    // This month's bytes, most first: the backup before the browser.
    EXPECT_EQ(Shown()[0][0], "C:\\Programme\\Backup\\backup.exe");
    EXPECT_EQ(Shown()[0][3], "10 kB");
    EXPECT_EQ(SortMark(static_cast<int>(UsageColumn::Month)), -1);
    EXPECT_EQ(SortMark(static_cast<int>(UsageColumn::Program)), 0);

    // A later refresh shows the new figures in the same rows.
    Tick(Traffic(1'000, 12'000));
    EXPECT_EQ(Shown(), ModelCells());
    EXPECT_EQ(Shown()[0][3], "15 kB");
    EXPECT_TRUE(harness.errors.empty());
}

TEST_F(UsagePageTest, AHeaderClickSortsInTheShellAndTheTableFollows) {
    ASSERT_EQ(Model().Rows().size(), 2u);
    ClickHeader(static_cast<int>(UsageColumn::Program));
    EXPECT_EQ(Model().SortColumn(), UsageColumn::Program);
    EXPECT_FALSE(Model().SortDescending());
    EXPECT_EQ(Shown()[0][0], "C:\\Programme\\Backup\\backup.exe");
    EXPECT_EQ(Shown()[1][0], "C:\\Programme\\Browser\\browser.exe");
    EXPECT_EQ(SortMark(static_cast<int>(UsageColumn::Program)), 1);
    EXPECT_EQ(SortMark(static_cast<int>(UsageColumn::Month)), 0);

    ClickHeader(static_cast<int>(UsageColumn::Program));
    EXPECT_TRUE(Model().SortDescending());
    EXPECT_EQ(Shown()[0][0], "C:\\Programme\\Browser\\browser.exe");
    EXPECT_EQ(SortMark(static_cast<int>(UsageColumn::Program)), -1);
    EXPECT_EQ(Shown(), ModelCells());
}

TEST_F(UsagePageTest, ChoosingARowChoosesItsProgramForTheChartsAndNoneChoosesAll) {
    ASSERT_EQ(Model().Rows().size(), 2u);
    const std::string backup = Model().Rows()[0].program;
    const std::string allTitle = Model().HoursChart().title;
    SelectItem(list, 0);
    EXPECT_EQ(Model().ChosenProgram(), std::optional<std::string>(backup));
    EXPECT_NE(Model().HoursChart().title, allTitle);
    EXPECT_NE(Model().HoursChart().title.find("backup.exe"), std::string::npos);

    // The chosen row stays chosen where a new sort puts it.
    ClickHeader(static_cast<int>(UsageColumn::Program));
    ClickHeader(static_cast<int>(UsageColumn::Program));
    ASSERT_EQ(Model().Rows()[1].program, backup);
    EXPECT_EQ(SelectedItem(list), 1);
    EXPECT_EQ(Model().ChosenProgram(), std::optional<std::string>(backup));

    // Another row chooses its program; no row chosen shows all programs together.
    SelectItem(list, 0);
    EXPECT_EQ(Model().ChosenProgram(), std::optional<std::string>(Model().Rows()[0].program));
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    EXPECT_EQ(Model().ChosenProgram(), std::nullopt);
    EXPECT_EQ(Model().HoursChart().title, allTitle);
}

// A window whose programs have moved nothing yet.
class QuietUsagePageTest : public UsagePageTest {
protected:
    void SetUp() override { Start(0, 0); }
};

// Before any traffic only the legend shows the colours; the bars of what moved add to them,
// sent and received each in its colour.
TEST_F(QuietUsagePageTest, TheChartsDrawSentAndReceivedInTheShellsColours) {
    const int sentBefore = PixelsOf(kSentLineColour);
    const int receivedBefore = PixelsOf(kReceivedLineColour);
    EXPECT_GT(sentBefore, 0) << "the legend";
    EXPECT_GT(receivedBefore, 0) << "the legend";

    Tick(Traffic(1'000, 8'000));
    EXPECT_GT(PixelsOf(kSentLineColour), sentBefore + 20);
    EXPECT_GT(PixelsOf(kReceivedLineColour), receivedBefore + 20);
}

}  // namespace
}  // namespace konnexa::testing
