// The connection list's control after refreshes that add and remove many rows: it learns of
// them as one new item count, shows the list's rows and keeps the selection on its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace konnexa::testing {
namespace {

// Counts the item counts a list control is told, whoever tells it.
class ItemCountWatch {
public:
    explicit ItemCountWatch(HWND list) : list_(list) {
        SetWindowSubclass(list_, &ItemCountWatch::Proc, kId, reinterpret_cast<DWORD_PTR>(this));
    }
    ~ItemCountWatch() { RemoveWindowSubclass(list_, &ItemCountWatch::Proc, kId); }
    ItemCountWatch(const ItemCountWatch&) = delete;
    ItemCountWatch& operator=(const ItemCountWatch&) = delete;

    int told = 0;

private:
    static constexpr UINT_PTR kId = 0x4B4E;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        if (message == LVM_SETITEMCOUNT) {
            ++reinterpret_cast<ItemCountWatch*>(data)->told;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND list_;
};

// Local ports first, first + 1, ... of count connections.
struct PortRange {
    int first;
    int count;
};

TcpEndpointSnapshot ConnectionsOn(const std::vector<PortRange>& ranges) {
    std::vector<TcpEndpointRow> rows;
    for (const PortRange& range : ranges) {
        for (int port = range.first; port < range.first + range.count; ++port) {
            rows.push_back(Established(static_cast<std::uint8_t>(1 + port % 250),
                                       static_cast<std::uint16_t>(port)));
        }
    }
    return Snapshot(std::move(rows));
}

// The local ports' texts, in order.
std::vector<std::string> PortTexts(const std::vector<PortRange>& ranges) {
    std::vector<std::string> texts;
    for (const PortRange& range : ranges) {
        for (int port = range.first; port < range.first + range.count; ++port) {
            texts.push_back(std::to_string(port));
        }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

class ListRowsTest : public ::testing::Test {
protected:
    void SetUp() override { harness.Create(); }

    HWND Connections() { return harness.List(ShellList::Connections); }

    // The local ports the control shows, sorted.
    std::vector<std::string> LocalPorts() {
        std::vector<std::string> ports;
        for (int item = 0; item < ItemCount(Connections()); ++item) {
            ports.push_back(ItemText(Connections(), item, kLocalPortColumn));
        }
        std::sort(ports.begin(), ports.end());
        return ports;
    }

    int ItemOfPort(const std::string& port) {
        for (int item = 0; item < ItemCount(Connections()); ++item) {
            if (ItemText(Connections(), item, kLocalPortColumn) == port) {
                return item;
            }
        }
        return -1;
    }

    WindowHarness harness;
};

TEST_F(ListRowsTest, RefreshTellsTheControlItsAddedAndRemovedRowsAtOnce) {
    const struct {
        const char* name;
        std::vector<PortRange> before;
        std::vector<PortRange> after;
        // A connection that stays, selected.
        std::string selected;
    } cases[] = {
        {"300 added", {{20000, 10}}, {{20000, 310}}, "20005"},
        {"300 removed", {{20000, 310}}, {{20000, 10}}, "20005"},
        {"200 go, 250 come", {{20000, 300}}, {{20100, 100}, {30000, 250}}, "20150"},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        // Each case starts from a first fill.
        harness.endpoints->PushTcp(TcpEndpointSnapshot{});
        harness.ChoosePage(PageConnections);
        harness.endpoints->PushTcp(ConnectionsOn(step.before));
        harness.Command(CommandId::Refresh);
        ASSERT_EQ(LocalPorts(), PortTexts(step.before));
        const int selectedItem = ItemOfPort(step.selected);
        ASSERT_GE(selectedItem, 0);
        SelectItem(Connections(), selectedItem);

        harness.endpoints->PushTcp(ConnectionsOn(step.after));
        int told = 0;
        {
            const ItemCountWatch watch(Connections());
            harness.Command(CommandId::Refresh);
            PumpMessages(*harness.window);
            told = watch.told;
        }

        EXPECT_LE(told, 1);
        EXPECT_EQ(LocalPorts(), PortTexts(step.after));
        const int item = SelectedItem(Connections());
        ASSERT_GE(item, 0);
        EXPECT_EQ(ItemText(Connections(), item, kLocalPortColumn), step.selected);
    }
}

TEST_F(ListRowsTest, RowsChangedOutsideARefreshReachTheControlBeforeItIsAskedOrPaints) {
    harness.endpoints->PushTcp(ConnectionsOn({{20000, 50}}));
    harness.ChoosePage(PageConnections);
    ReportList& list = Parts(*harness.window).Shell().List(ShellList::Connections);
    ASSERT_EQ(ItemCount(Connections()), 50);

    // As a command that deletes rows without a refresh does: no bracket, no flush of its own.
    for (int row = 0; row < 20; ++row) {
        list.Delete(list.Count() - 1);
    }
    list.SetSubItem(0, kLocalPortColumn - 1, "geändert");
    EXPECT_TRUE(Parts(*harness.window).View(ShellList::Connections).FlushPending());
    // Asked at once, the control answers with the list as it is now.
    EXPECT_EQ(ItemCount(Connections()), 30);
    EXPECT_EQ(ItemText(Connections(), 0, kLocalPortColumn), "geändert");
    EXPECT_FALSE(Parts(*harness.window).View(ShellList::Connections).FlushPending());

    // Asked by nobody, the control learns of the change when the loop runs.
    list.Delete(list.Count() - 1);
    ASSERT_TRUE(Parts(*harness.window).View(ShellList::Connections).FlushPending());
    PumpMessages(*harness.window);
    EXPECT_FALSE(Parts(*harness.window).View(ShellList::Connections).FlushPending());
    EXPECT_EQ(ItemCount(Connections()), 29);
}

// Whether every pixel inside a row's picture place (its edges left out) is the list's
// background, as the control shows it now.
bool PicturePlaceIsBlank(HWND list, int item) {
    RECT place{};
    ListView_GetItemRect(list, item, &place, LVIR_ICON);
    InflateRect(&place, -1, -1);
    return PlaceIsBlank(list, place);
}

TEST_F(ListRowsTest, RowsThatMoveUpOverGoneRowsKeepNoneOfTheirPictures) {
    // On the screen: what a control drew stays there until it draws again.
    SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
    const auto endpoints = [](std::initializer_list<std::uint16_t> ports) {
        UdpEndpointSnapshot udp;
        for (const std::uint16_t port : ports) {
            udp.rows.push_back({AddressFromOctets(0, 0, 0, 0), PortField(port), 0});
        }
        return udp;
    };
    const struct {
        const char* name;
        // The connections that stay, from the first; the UDP endpoints after the refresh.
        int connectionsAfter;
        UdpEndpointSnapshot udpAfter;
    } cases[] = {
        {"the connections go", 0, endpoints({53, 123, 5353})},
        {"the last two connections go", 1, endpoints({53, 123, 5353})},
        {"as many UDP endpoints come as connections go", 0, endpoints({53, 123, 5353, 67, 68, 69})},
    };
    if (!Parts(*harness.window).Shell().Commands().Checked(CommandId::ShowUdp)) {
        harness.Command(CommandId::ShowUdp);
    }
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        harness.endpoints->PushTcp(TcpEndpointSnapshot{});
        harness.endpoints->PushUdp(UdpEndpointSnapshot{});
        harness.ChoosePage(PageConnections);
        harness.endpoints->PushTcp(ConnectionsOn({{20000, 3}}));
        harness.endpoints->PushUdp(endpoints({53, 123, 5353}));
        harness.Command(CommandId::Refresh);
        ASSERT_EQ(ItemCount(Connections()), 6);
        PumpMessages(*harness.window);
        UpdateWindow(Connections());
        // The connections come first, each with its picture; the UDP endpoints have none.
        ASSERT_FALSE(PicturePlaceIsBlank(Connections(), 0));
        ASSERT_TRUE(PicturePlaceIsBlank(Connections(), 3));

        // Connections go; the UDP endpoints move up into their rows.
        harness.endpoints->PushTcp(ConnectionsOn({{20000, step.connectionsAfter}}));
        harness.endpoints->PushUdp(step.udpAfter);
        harness.Command(CommandId::Refresh);
        PumpMessages(*harness.window);
        UpdateWindow(Connections());

        ASSERT_EQ(ItemCount(Connections()),
                  step.connectionsAfter + static_cast<int>(step.udpAfter.rows.size()));
        for (int item = 0; item < ItemCount(Connections()); ++item) {
            EXPECT_EQ(PicturePlaceIsBlank(Connections(), item), item >= step.connectionsAfter)
                << "row " << item;
        }
    }
}

// Sorted, rows take each other's places without any going: an endpoint without a picture that
// comes where a connection was shows none of its picture.
TEST_F(ListRowsTest, RowsSortedIntoOthersPlacesKeepNoneOfTheirPictures) {
    SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
    if (!Parts(*harness.window).Shell().Commands().Checked(CommandId::ShowUdp)) {
        harness.Command(CommandId::ShowUdp);
    }
    UdpEndpointSnapshot udp;
    for (const std::uint16_t port : {53, 123, 5353}) {
        udp.rows.push_back({AddressFromOctets(0, 0, 0, 0), PortField(port), 0});
    }
    harness.endpoints->PushTcp(ConnectionsOn({{20000, 3}}));
    harness.endpoints->PushUdp(udp);
    harness.ChoosePage(PageConnections);
    PumpMessages(*harness.window);
    UpdateWindow(Connections());
    ASSERT_EQ(ItemCount(Connections()), 6);

    // By local port, up and then down: the endpoints' low ports come first, then last.
    for (const char* order : {"ascending", "descending"}) {
        SCOPED_TRACE(order);
        harness.ClickHeader(kLocalPortColumn);
        PumpMessages(*harness.window);
        UpdateWindow(Connections());
        for (int item = 0; item < ItemCount(Connections()); ++item) {
            EXPECT_EQ(PicturePlaceIsBlank(Connections(), item),
                      ItemText(Connections(), item, 0) == "UDP")
                << "row " << item << " " << ItemText(Connections(), item, 0);
        }
    }
}

}  // namespace
}  // namespace konnexa::testing
