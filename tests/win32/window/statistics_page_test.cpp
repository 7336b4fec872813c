// The statistics page of the native window: its lists' columns as the shell switches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/windows/wide_text.h"
#include "window_test_support.h"

namespace konnexa::testing {
namespace {

using StatisticsPageTest = WindowTest;

// The statistics page's IPv6 columns follow "IPv6 anzeigen" with the shell's captions; the
// counters' captions stay whole beside them.
TEST_F(StatisticsPageTest, StatisticsListsShowTheirIpv6ColumnsWhileTheSwitchIsOn) {
    harness.ChoosePage(PageStatistics);
    const HWND ip = harness.List(ShellList::IpStatistics);
    const HWND icmp = harness.List(ShellList::IcmpStatistics);
    const auto header = [](HWND list, int column) {
        std::wstring text(64, L'\0');
        LVCOLUMNW lvColumn{};
        lvColumn.mask = LVCF_TEXT;
        lvColumn.pszText = text.data();
        lvColumn.cchTextMax = static_cast<int>(text.size());
        ListView_GetColumn(list, column, &lvColumn);
        // ListView_GetColumn fills the buffer without giving a length, so the text is cut at its
        // first null; if the call fails the buffer stays all nulls and the caption reads as empty.
        text.resize(std::wcslen(text.c_str()));
        return Utf8FromWide(text);
    };
    // True only when the list has rows and its first column is at least as wide as the widest
    // first-column text, measured with the list's own font; an empty list counts as not whole.
    const auto captionsWhole = [](HWND list) {
        int longest = 0;
        for (int item = 0; item < ItemCount(list); ++item) {
            const std::wstring text = WideFromUtf8(ItemText(list, item, 0));
            longest = std::max(
                longest, static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                       reinterpret_cast<LPARAM>(text.c_str()))));
        }
        return ItemCount(list) > 0 && ListView_GetColumnWidth(list, 0) >= longest;
    };
    // The window starts with the switch on, and each ShowIpv6 command below flips it.
    ASSERT_TRUE(Parts(*harness.window).Shell().Commands().Checked(CommandId::ShowIpv6));
    EXPECT_EQ(header(ip, 1), "IPv4");
    EXPECT_EQ(header(ip, 2), "IPv6");
    EXPECT_EQ(header(icmp, 4), "IPv6 gesendet");
    EXPECT_GT(ListView_GetColumnWidth(ip, 2), 0);
    EXPECT_GT(ListView_GetColumnWidth(icmp, 4), 0);
    EXPECT_TRUE(captionsWhole(ip));
    EXPECT_TRUE(captionsWhole(icmp));

    // Switched off: the first value column takes the single caption, and the IPv6 columns stay in
    // place with a width of zero.
    harness.Command(CommandId::ShowIpv6);
    EXPECT_EQ(header(ip, 1), "Anzahl");
    EXPECT_EQ(header(icmp, 1), "Empfangen");
    EXPECT_EQ(ListView_GetColumnWidth(ip, 2), 0);
    EXPECT_EQ(ListView_GetColumnWidth(icmp, 3), 0);
    EXPECT_EQ(ListView_GetColumnWidth(icmp, 4), 0);
    EXPECT_TRUE(captionsWhole(ip));

    // Switched on again: the IPv6 column gets a usable width back and the IPv4 caption returns.
    harness.Command(CommandId::ShowIpv6);
    EXPECT_GE(ListView_GetColumnWidth(ip, 2), 100);
    EXPECT_EQ(header(ip, 1), "IPv4");
}

}  // namespace
}  // namespace konnexa::testing
