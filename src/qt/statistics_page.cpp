#include "qt/statistics_page.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string_view>

#include "monitor/report_list.h"
#include "qt/page_parts.h"
#include "qt/report_view.h"
#include "qt/texts.h"
#include "qt/throughput_graph_widget.h"
#include "shell/main_shell.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"
#include "tables/statistics_fillers.h"

namespace konnexa {

namespace {

// The width the caption column of a statistics list needs to show its longest caption whole.
template <std::size_t N>
int CaptionColumnWidth(QTableView& list, const std::array<std::string_view, N>& captions) {
    constexpr int kCellPadding = 12;
    int caption = list.fontMetrics().horizontalAdvance(
        list.model()->headerData(0, Qt::Horizontal).toString());
    for (const std::string_view text : captions) {
        caption = std::max(caption, list.fontMetrics().horizontalAdvance(QString::fromUtf8(
                                        text.data(), static_cast<qsizetype>(text.size()))));
    }
    return caption + kCellPadding;
}

// The width a statistics list needs to show its longest caption whole beside its value columns.
template <std::size_t N>
int NeededWidth(QTableView& view, const ReportList& list,
                const std::array<std::string_view, N>& captions) {
    // The lists show all their rows at the designed size, so no scroll bar takes room.
    return StatisticsListWidth(list, CaptionColumnWidth(view, captions), 2 * view.frameWidth());
}

// The captions stay whole also beside the IPv6 columns: where the list is too narrow for all
// its columns, the number columns are scrolled to.
template <std::size_t N>
void KeepCaptionsWhole(QTableView* list, const std::array<std::string_view, N>& captions) {
    static_cast<ReportTableView*>(list)->SetLeastFillWidth(CaptionColumnWidth(*list, captions));
}

// The height a list needs to show its header and rows without scrolling.
int NeededHeight(const QTableView& list, std::size_t rows) {
    return list.horizontalHeader()->sizeHint().height() +
           static_cast<int>(rows) * list.verticalHeader()->defaultSectionSize() +
           2 * list.frameWidth();
}

}  // namespace

StatisticsPage::StatisticsPage(QTabWidget& pages, MainShell& shell, PageLists& lists) {
    TabSheet6 = AddPage(pages, "TabSheet6", FromUtf8(kPageCaptions[PageStatistics]));
    QWidget* page = TabSheet6;
    // The counters above, the throughput graph below; the graph takes what the window adds.
    auto* counterAndGraph = new QSplitter(Qt::Vertical, page);
    counterAndGraph->setObjectName(QStringLiteral("StatisticsAndGraph"));
    FillLayout(page)->addWidget(counterAndGraph);
    auto* halves = new QSplitter(Qt::Horizontal, counterAndGraph);
    halves->setObjectName(QStringLiteral("StatisticsHalves"));
    ThroughputGraph = new ThroughputGraphWidget(shell, counterAndGraph);
    counterAndGraph->setStretchFactor(0, 0);
    counterAndGraph->setStretchFactor(1, 1);
    counterAndGraph->setChildrenCollapsible(false);
    counterAndGraph->setHandleWidth(kStatisticsDividerWidth);

    auto* left = new QSplitter(Qt::Vertical, halves);
    lvInt = lists.Create(left, "lvInt", shell.List(ShellList::Interfaces));
    lvIPstat = lists.Create(left, "lvIPstat", shell.List(ShellList::IpStatistics));
    // The lower list takes what the window adds or takes away.
    left->setSizes({kStatisticsTopListHeight, 400});

    auto* right = new QSplitter(Qt::Vertical, halves);
    auto* rightTop = new QSplitter(Qt::Vertical, right);
    lvTCPstat = lists.Create(rightTop, "lvTCPstat", shell.List(ShellList::TcpStatistics));
    lvUDPStat = lists.Create(rightTop, "lvUDPStat", shell.List(ShellList::UdpStatistics));
    // The TCP and ICMP counters show all their rows, also where the desktop's font makes them
    // taller or its bars leave the page shorter than designed: the UDP list, which has room to
    // spare, gives way.
    const int tcpHeight =
        std::max(kStatisticsTopListHeight, NeededHeight(*lvTCPstat, TcpStatLabels.size()));
    const int udpHeight = kStatisticsRightTopHeight - kStatisticsTopListHeight;
    rightTop->setSizes({tcpHeight, udpHeight});
    lvICMPstat = lists.Create(right, "lvICMPstat", shell.List(ShellList::IcmpStatistics));
    // Beside the IPv6 columns the ICMP list may need its horizontal scroll bar too.
    right->setSizes(
        {udpHeight + tcpHeight, NeededHeight(*lvICMPstat, IcmpStatLabels.size()) +
                                    lvICMPstat->horizontalScrollBar()->sizeHint().height()});

    // The captions of the counters show whole at the window's designed size.
    const int leftNeeds[] = {
        NeededWidth(*lvInt, shell.List(ShellList::Interfaces), InterfaceStatLabels),
        NeededWidth(*lvIPstat, shell.List(ShellList::IpStatistics), IpStatLabels)};
    const int rightNeeds[] = {
        NeededWidth(*lvTCPstat, shell.List(ShellList::TcpStatistics), TcpStatLabels),
        NeededWidth(*lvUDPStat, shell.List(ShellList::UdpStatistics), UdpStatLabels),
        NeededWidth(*lvICMPstat, shell.List(ShellList::IcmpStatistics), IcmpStatLabels)};
    const StatisticsHalves halfWidths = StatisticsHalfWidths(leftNeeds, rightNeeds);
    halves->setSizes({halfWidths.left, halfWidths.right});
    KeepCaptionsWhole(lvInt, InterfaceStatLabels);
    KeepCaptionsWhole(lvIPstat, IpStatLabels);
    KeepCaptionsWhole(lvTCPstat, TcpStatLabels);
    KeepCaptionsWhole(lvUDPStat, UdpStatLabels);
    KeepCaptionsWhole(lvICMPstat, IcmpStatLabels);
    for (QSplitter* splitter : {halves, left, rightTop}) {
        // The left and upper parts keep their sizes; the other takes what the window adds or
        // takes away.
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
    }
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    for (QSplitter* splitter : {halves, left, right, rightTop}) {
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(kStatisticsDividerWidth);
    }
}

void StatisticsPage::ThroughputChanged() {
    if (ThroughputGraph != nullptr) {
        ThroughputGraph->Changed();
    }
}

}  // namespace konnexa
