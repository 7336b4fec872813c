#include "win32/statistics_page.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/windows/wide_text.h"
#include "shell/page_layout.h"
#include "tables/statistics_fillers.h"
#include "win32/control_ids.h"
#include "win32/divider.h"
#include "win32/report_list_view.h"
#include "win32/throughput_graph_pane.h"

namespace konnexa {

namespace {

// The throughput graph's height under the statistics page's counters.
constexpr int kDesignedGraphHeight = 110;

constexpr ShellList kLists[] = {ShellList::Interfaces, ShellList::IpStatistics,
                                ShellList::TcpStatistics, ShellList::UdpStatistics,
                                ShellList::IcmpStatistics};

}  // namespace

StatisticsPage::StatisticsPage(const PageHost& host, ViewOf view)
    : host_(host), view_(std::move(view)) {
    for (int index = 0; index < static_cast<int>(dividers_.size()); ++index) {
        dividers_[static_cast<std::size_t>(index)] =
            CreateDivider(host_.window, IdDividerHalves + index, index == 0);
    }
    graph_ = std::make_unique<ThroughputGraphPane>(host_.window, IdThroughputGraph, host_.shell,
                                                   host_.font);
    leftTop_ = host_.Scale(kStatisticsTopListHeight);
    tcpHeight_ = host_.Scale(kStatisticsTopListHeight);
    FitToLabels();
}

StatisticsPage::~StatisticsPage() = default;

std::vector<HWND> StatisticsPage::Controls() {
    std::vector<HWND> controls;
    for (ShellList list : kLists) {
        controls.push_back(view_(list).Handle());
    }
    controls.insert(controls.end(), dividers_.begin(), dividers_.end());
    controls.push_back(graph_->Handle());
    return controls;
}

void StatisticsPage::ThroughputChanged() {
    graph_->Changed();
}

void StatisticsPage::FitToLabels() {
    // The counters' captions show whole at the window's designed size: the left half grows
    // beyond its designed width where the lists' font needs it.
    const auto captionColumn = [this](HWND list, auto labels) {
        int caption = 0;
        for (const std::string_view label : labels) {
            const std::wstring text = WideFromUtf8(label);
            caption = std::max(
                caption, static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                       reinterpret_cast<LPARAM>(text.c_str()))));
        }
        const int cellPadding = host_.Scale(16);
        return caption + cellPadding;
    };
    const auto needed = [this, &captionColumn](ShellList which, auto labels) {
        ReportListView& view = view_(which);
        return StatisticsListWidth(view.List(), captionColumn(view.Handle(), labels),
                                   4 * GetSystemMetrics(SM_CXEDGE), host_.dpi);
    };
    // The right half takes the rest of the page.
    const int leftNeeds[] = {needed(ShellList::Interfaces, InterfaceStatLabels),
                             needed(ShellList::IpStatistics, IpStatLabels)};
    leftWidth_ = StatisticsHalfWidths(leftNeeds, {}, host_.dpi).left;
    // The captions stay whole also beside the IPv6 columns: where a list is too narrow for all
    // its columns, the number columns are scrolled to.
    const auto keepWhole = [this, &captionColumn](ShellList which, auto labels) {
        ReportListView& view = view_(which);
        view.SetLeastFillWidth(captionColumn(view.Handle(), labels));
    };
    keepWhole(ShellList::Interfaces, InterfaceStatLabels);
    keepWhole(ShellList::IpStatistics, IpStatLabels);
    keepWhole(ShellList::TcpStatistics, TcpStatLabels);
    keepWhole(ShellList::UdpStatistics, UdpStatLabels);
    keepWhole(ShellList::IcmpStatistics, IcmpStatLabels);
}

void StatisticsPage::DividerMoved(int divider, POINT at, const RECT& page) {
    const int dividerWidth = host_.Scale(kStatisticsDividerWidth);
    switch (divider) {
        case IdDividerHalves:
            leftWidth_ = at.x - page.left;
            break;
        case IdDividerLeft:
            leftTop_ = at.y - page.top;
            break;
        case IdDividerTcpUdp:
            tcpHeight_ = at.y - page.top;
            break;
        case IdDividerIcmp:
            icmpHeight_ = page.bottom - at.y - dividerWidth;
            break;
        default:
            return;
    }
    Layout(page);
}

void StatisticsPage::Layout(const RECT& whole) {
    const int least = host_.Scale(24);  // no pane vanishes
    const int dividerWidth = host_.Scale(kStatisticsDividerWidth);
    // The throughput graph lies under the counters; they keep the most of the page.
    const int graphHeight = std::min(host_.Scale(kDesignedGraphHeight),
                                     std::max<int>(0, (whole.bottom - whole.top) / 3));
    RECT page = whole;
    page.bottom -= graphHeight;
    graph_->Place({whole.left, page.bottom, whole.right, whole.bottom});
    const int width = page.right - page.left;
    const int height = page.bottom - page.top;
    if (icmpHeight_ < 0) {
        // The designed split: the TCP and UDP lists take their designed room, the ICMP list the
        // rest.
        icmpHeight_ =
            std::max(least, height - host_.Scale(kStatisticsRightTopHeight) - dividerWidth);
    }
    // The left and upper parts keep their sizes, and so does the ICMP list; the others take
    // what the window adds or takes away, as far as there is room.
    leftWidth_ = std::clamp(leftWidth_, least, std::max(least, width - least));
    leftTop_ = std::clamp(leftTop_, least, std::max(least, height - least));
    icmpHeight_ = std::clamp(icmpHeight_, least, std::max(least, height - 3 * least));
    const int rightTop = std::max(2 * least, height - icmpHeight_ - dividerWidth);
    tcpHeight_ = std::clamp(tcpHeight_, least, std::max(least, rightTop - least));

    const int x = page.left;
    const int y = page.top;
    const int left = leftWidth_;
    const int leftTop = leftTop_;
    const int tcp = tcpHeight_;
    const int rightX = x + left + dividerWidth;
    view_(ShellList::Interfaces).Place({x, y, x + left, y + leftTop});
    view_(ShellList::IpStatistics).Place({x, y + leftTop + dividerWidth, x + left, page.bottom});
    view_(ShellList::TcpStatistics).Place({rightX, y, page.right, y + tcp});
    view_(ShellList::UdpStatistics)
        .Place({rightX, y + tcp + dividerWidth, page.right, y + rightTop});
    view_(ShellList::IcmpStatistics)
        .Place({rightX, y + rightTop + dividerWidth, page.right, page.bottom});

    const RECT places[] = {
        {x + left, y, rightX, page.bottom},
        {x, y + leftTop, x + left, y + leftTop + dividerWidth},
        {rightX, y + tcp, page.right, y + tcp + dividerWidth},
        {rightX, y + rightTop, page.right, y + rightTop + dividerWidth},
    };
    for (std::size_t index = 0; index < dividers_.size(); ++index) {
        const RECT& place = places[index];
        MoveWindow(dividers_[index], place.left, place.top, place.right - place.left,
                   place.bottom - place.top, TRUE);
    }
}

}  // namespace konnexa
