// The refresh of every page, the timer, the page change and the options page's values.
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "shell/statistics_columns.h"
#include "shell/traffic_hint.h"
#include "shell/window_usage.h"
#include "tables/statistics_fillers.h"
#include "tables/table_fillers.h"
#include "texts/usage.h"

namespace konnexa {

namespace {

// Runs a filler on a list; a platform without this seam has nothing to show.
template <typename Source, typename Filler>
void FillList(ReportList& list, Source* source, Filler filler) {
    if (source != nullptr) {
        filler(list, *source);
    }
}

}  // namespace

void MainShell::ActionExecute(CommandId sender) {
    const CommandInfo& info = commands_.Info(sender);
    const int tag = info.tag;
    cycle_.ActionExecute(tag, info.hint, [this, tag] { RefreshPage(tag); });
}

void MainShell::RefreshPage(int tag) {
    NetworkTableSource* tables = platform_.tables.get();
    NetworkStatisticsSource* statistics = platform_.statistics.get();
    // The view switch of the connection list shows or hides the IPv6 rows of the tables too.
    const bool showIpv6 = commands_.Checked(CommandId::ShowIpv6);
    const auto withIpv6 = [showIpv6](auto filler) {
        return [showIpv6, filler](ReportList& list, NetworkTableSource& source) {
            filler(list, source, showIpv6);
        };
    };
    switch (tag) {
        case PageConnections:
            RefreshConnectionPage();
            break;
        case PageArp:
            FillList(List(ShellList::Arp), tables, withIpv6(FillArpTable));
            break;
        case PageAddresses:
            FillList(List(ShellList::Addresses), tables, withIpv6(FillAddressTable));
            break;
        case PageAdapters:
            FillList(List(ShellList::Adapters), tables, FillNicTable);
            break;
        case PageRoutes:
            FillList(List(ShellList::Routes), tables, withIpv6(FillRouteTable));
            break;
        case PageStatistics:
            // A failure ends the page's refresh: the fillers after it wait for the next one.
            FillList(List(ShellList::Interfaces), tables, FillInterfaceStatistics);
            {
                // The IPv6 counters are read while the window shows IPv6.
                const bool ipv6 = commands_.Checked(CommandId::ShowIpv6);
                FillList(List(ShellList::IpStatistics), statistics,
                         [ipv6](ReportList& list, NetworkStatisticsSource& source) {
                             FillIpStatistics(list, source, ipv6);
                         });
                FillList(List(ShellList::IcmpStatistics), statistics,
                         [ipv6](ReportList& list, NetworkStatisticsSource& source) {
                             FillIcmpStatistics(list, source, ipv6);
                         });
                FillList(List(ShellList::TcpStatistics), statistics, FillTcpStatistics);
                FillList(List(ShellList::UdpStatistics), statistics,
                         [ipv6](ReportList& list, NetworkStatisticsSource& source) {
                             FillUdpStatistics(list, source, ipv6);
                         });
                break;
            }
        case PageUsage:
            RefreshUsagePage();
            break;
        default:
            break;  // the options page and unknown tags refresh nothing
    }
}

void MainShell::ShowIpv6Counters() {
    const bool shown = commands_.Checked(CommandId::ShowIpv6);
    for (const ShellList list :
         {ShellList::IpStatistics, ShellList::UdpStatistics, ShellList::IcmpStatistics}) {
        ShowIpv6Columns(List(list), shown);
    }
}

void MainShell::RefreshConnectionPage() {
    const std::size_t before = monitor_->List().Count();
    monitor_->switches.allEndpoints = commands_.Checked(CommandId::AllEndpoints);
    monitor_->switches.showUdp = commands_.Checked(CommandId::ShowUdp);
    monitor_->switches.showIpv6 = commands_.Checked(CommandId::ShowIpv6);
    monitor_->switches.byName = commands_.Checked(CommandId::ByName);
    monitor_->UpdateConnectionList(before == 0);
    if (usage_) {
        TellUsage(usage_->ListRefreshed(WallTime()));
    }
    ShowTrafficAvailability();

    // A list filled from empty has no sort column; one that grew or has new names is sorted
    // again by it.
    sort_->AfterRefresh(before, monitor_->NamesChanged);
    // A switch is done with only once its change reached every row: after a table read that
    // failed, the next refresh applies it again.
    if (monitor_->LastRefresh().complete) {
        monitor_->NamesChanged = false;
        monitor_->AllEndpointsChanged = false;
    }
    if (filterFieldFocused_) {
        // Now rather than at the next keystroke, which is to answer at once.
        connectionPage_->PrepareFilter();
    }
    port_.SortMarksChanged();
    port_.ConnectionListRefreshed();
    if (connectionPage_->MarksLive()) {
        FollowChangeMarks();
    }

    // The selected row may have changed its state or gone.
    ListViewSelectItem(port_.SelectedConnectionRow());
}

void MainShell::ShowTrafficAvailability() {
    const std::string_view hint = TrafficHint(
        platform_.endpoints->Traffic(), CommandTable::DesignedHint(CommandId::TrafficColumns));
    commands_.SetHint(CommandId::TrafficColumns, std::string(hint));
}

void MainShell::actRefreshExecute() {
    // A page number from the settings file that names no page refreshes nothing; choosing a
    // page sets a valid one again.
    if (cycle_.CurrentPage == PageUsage) {
        cycle_.ActionExecute(PageUsage, texts::kUsagePageCaption,
                             [this] { RefreshPage(PageUsage); });
        return;
    }
    if (const std::optional<CommandId> page = FindPageAction(cycle_.CurrentPage)) {
        Execute(*page);
    }
}

void MainShell::TimerFired() {
    cycle_.TimerTimer([this] {
        Execute(CommandId::Refresh);
        if (commands_.Checked(CommandId::Autosave) && !LogFileName().empty()) {
            Execute(CommandId::Save);
        }
    });
}

void MainShell::actAutoRefreshExecute() {
    commands_.SetChecked(CommandId::AutoRefresh, !commands_.Checked(CommandId::AutoRefresh));
    cycle_.AutoRefreshChanged(commands_.Checked(CommandId::AutoRefresh));
}

void MainShell::TrackBarMoved(int position) {
    trackBarPosition_ = position;
    port_.ShowTrackBar(position, cycle_.TrackBar1Change(position));
}

void MainShell::PageChanged(int page) {
    if (page == PageUsage) {
        if (cycle_.Idle) {
            cycle_.ActionExecute(PageUsage, texts::kUsagePageCaption,
                                 [this] { RefreshPage(PageUsage); });
        }
        return;
    }
    if (cycle_.Idle && page >= PageConnections && page <= PageStatistics) {
        if (const std::optional<CommandId> command = FindPageAction(page)) {
            Execute(*command);
        }
        if (port_.VisiblePage() == PageConnections) {
            ACLUpdate();
        }
        return;
    }
    PrepareOptionsPage();
}

void MainShell::PageControl1Change() {
    PageChanged(port_.VisiblePage());
}

void MainShell::PrepareOptionsPage() {
    const int position = cycle_.TrackBarPosition();
    if (position != trackBarPosition_) {
        TrackBarMoved(position);
    }
    port_.ShowTrackBar(trackBarPosition_, SecondsText(trackBarPosition_));
    port_.ShowLogFileNameText(LogFileName());
}

}  // namespace konnexa
