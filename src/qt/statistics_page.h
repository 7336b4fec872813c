#pragma once

class QTabWidget;
class QTableView;
class QWidget;

namespace konnexa {

class MainShell;
class PageLists;
class ThroughputGraphWidget;

// The statistics page: the counters of the interfaces and of IP, TCP, UDP and ICMP in lists
// beside and above each other, and the throughput graph below them.
class StatisticsPage {
public:
    // Adds the page to the page control; everything given must outlive the page.
    StatisticsPage(QTabWidget& pages, MainShell& shell, PageLists& lists);

    StatisticsPage(const StatisticsPage&) = delete;
    StatisticsPage& operator=(const StatisticsPage&) = delete;

    QWidget* Sheet() const { return TabSheet6; }
    // The graph's history or choices changed.
    void ThroughputChanged();

private:
    // The tests reach the page's parts through it.
    friend struct MainFormTestAccess;

    // TabSheet6: the page itself.
    QWidget* TabSheet6 = nullptr;
    // lvInt: the interfaces' received and sent counters.
    QTableView* lvInt = nullptr;
    // lvIPstat: the IP counters.
    QTableView* lvIPstat = nullptr;
    // lvTCPstat: the TCP counters.
    QTableView* lvTCPstat = nullptr;
    // lvUDPStat: the UDP counters.
    QTableView* lvUDPStat = nullptr;
    // lvICMPstat: the ICMP counters.
    QTableView* lvICMPstat = nullptr;
    ThroughputGraphWidget* ThroughputGraph = nullptr;
};

}  // namespace konnexa
