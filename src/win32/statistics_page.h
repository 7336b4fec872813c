#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "shell/main_shell.h"
#include "win32/page_host.h"

namespace konnexa {

class ReportListView;
class ThroughputGraphPane;

// The statistics page: the interface and IP counters in its left half, the TCP, UDP and ICMP
// counters in its right half, the dividers between them that the person drags, and the
// throughput graph under them all. The lists are the window's; the page places them.
class StatisticsPage {
public:
    using ViewOf = std::function<ReportListView&(ShellList)>;

    StatisticsPage(const PageHost& host, ViewOf view);
    ~StatisticsPage();
    StatisticsPage(const StatisticsPage&) = delete;
    StatisticsPage& operator=(const StatisticsPage&) = delete;

    // The page's controls: its lists, dividers and graph.
    std::vector<HWND> Controls();
    // Places the lists, the dividers and the graph in the page's area.
    void Layout(const RECT& page);
    // A divider was dragged to a point of the window's client area.
    void DividerMoved(int divider, POINT at, const RECT& page);
    // The shell's throughput graph changed: it is drawn again.
    void ThroughputChanged();

private:
    void FitToLabels();

    PageHost host_;
    ViewOf view_;
    std::array<HWND, 4> dividers_{};
    std::unique_ptr<ThroughputGraphPane> graph_;
    // The left half's width, the heights of the lists above the dividers (the designed ones
    // when the page is made) and of the ICMP list (-1 until the first layout gives it the
    // designed room).
    int leftWidth_ = 0;
    int leftTop_ = 0;
    int tcpHeight_ = 0;
    int icmpHeight_ = -1;
};

}  // namespace konnexa
