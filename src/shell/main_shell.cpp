/*
 * Wires up the main window's logic. The constructor builds the connection monitor first, because
 * the sort, the connection page and the log commands all take its list. It then builds the usage
 * page and one ReportList for each table or statistics page. Next it binds every command id to a
 * handler and hooks the command table's observer and update pass to the window port. ACLUpdate,
 * run as that update pass, enables the connection-page commands by the visible page and passes the
 * AutoRefresh check to the refresh cycle.
 */
#include "shell/main_shell.h"

#include <string>
#include <string_view>
#include <utility>

#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "monitor/report_list.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "shell/statistics_columns.h"
#include "shell/usage_page.h"
#include "shell/window_usage.h"
#include "texts/statistics_page.h"
#include "texts/tables.h"

namespace konnexa {

namespace {

ReportColumn Column(std::string_view caption, int width, bool right = false) {
    return {std::string(caption), width, right};
}

// The columns of the table pages' and the statistics page's lists, in the order of ShellList
// after the connection list.
std::vector<std::vector<ReportColumn>> TableColumns() {
    // The order must match ShellList after Connections, because List maps ShellList value v to
    // tableLists_[v - 1].
    return {
        {Column(texts::kArpColumns[0], 140), Column(texts::kArpColumns[1], 140),
         Column(texts::kArpColumns[2], 90, true), Column(texts::kArpColumns[3], 140, true)},
        {Column(texts::kIpAddressColumns[0], 140), Column(texts::kIpAddressColumns[1], 140, true),
         Column(texts::kIpAddressColumns[2], 90, true)},
        {Column(texts::kNicColumns[0], 0), Column(texts::kNicColumns[1], 140),
         Column(texts::kNicColumns[2], 110, true), Column(texts::kNicColumns[3], 70, true)},
        {Column(texts::kRouteColumns[0], 140), Column(texts::kRouteColumns[1], 140, true),
         Column(texts::kRouteColumns[2], 140), Column(texts::kRouteColumns[3], 140),
         Column(texts::kRouteColumns[4], 90, true)},
        {Column(texts::kInterfaceColumn, 0), Column(texts::kReceived, 100, true),
         Column(texts::kSent, 100, true)},
        IpStatisticsColumns(),
        {Column(texts::kTcpColumn, 0), Column(texts::kCountColumn, 100, true)},
        UdpStatisticsColumns(),
        IcmpStatisticsColumns(),
    };
}

}  // namespace

MainShell::MainShell(WindowPort& port, Platform& platform, const Collator& collator,
                     ShellPaths paths)
    : port_(port),
      platform_(platform),
      collator_(collator),
      paths_(std::move(paths)),
      cycle_(port),
      sampler_(port, platform, sampleClock) {
    monitor_ = std::make_unique<ConnectionMonitor>(MonitorSeams{
        *platform_.endpoints, *platform_.resolver, *platform_.services, *platform_.processes});
    sort_ = std::make_unique<ConnectionSort>(monitor_->List(), collator);
    connectionPage_ = std::make_unique<ConnectionView>(*monitor_, *sort_);
    log_ = std::make_unique<LogCommands>(port_, cycle_, commands_, monitor_->List(),
                                         paths_.documentsFolder);
    usagePage_ = std::make_unique<UsagePage>(collator);
    // Each column set is moved out of the temporary vector into its own ReportList, in the same
    // order.
    for (std::vector<ReportColumn>& columns : TableColumns()) {
        tableLists_.push_back(std::make_unique<ReportList>(std::move(columns)));
    }
    CreateCommands();
    closeHint_ = commands_.Info(CommandId::CloseConnection).hint;
    // Both callbacks capture this, which ties them to the shell's lifetime.
    commands_.SetObserver([this](CommandId id) { port_.CommandChanged(id); });
    commands_.SetUpdatePass([this] { ACLUpdate(); });
}

MainShell::~MainShell() = default;

ReportList& MainShell::List(ShellList list) {
    if (list == ShellList::Connections) {
        return monitor_->List();
    }
    // Any value other than Connections indexes tableLists_ at v - 1; at throws std::out_of_range
    // for a value past the last table.
    return *tableLists_.at(static_cast<std::size_t>(list) - 1);
}

void MainShell::CreateCommands() {
    const auto set = [this](CommandId id, std::function<void()> handler) {
        commands_.SetHandler(id, std::move(handler));
    };
    set(CommandId::Save, [this] { log_->actSaveExecute(); });
    set(CommandId::SaveAs, [this] { log_->actSaveAsExecute(true); });
    set(CommandId::Exit, [this] { actExitExecute(); });
    set(CommandId::StatusBar, [this] { actStatusBarExecute(); });
    set(CommandId::AutoRefresh, [this] { actAutoRefreshExecute(); });
    set(CommandId::ByName, [this] { actByNameExecute(); });
    set(CommandId::AllEndpoints, [this] { actAllEndpointsExecute(); });
    set(CommandId::CloseConnection, [this] { actCloseConnectionExecute(); });
    set(CommandId::Refresh, [this] { actRefreshExecute(); });
    set(CommandId::About, [this] { actAboutExecute(); });
    set(CommandId::Open, [this] { actOpenExecute(); });
    set(CommandId::Terminate, [this] { actTerminateExecute(); });
    // The six page commands share one handler, and each passes its own id so ActionExecute knows
    // which page was chosen.
    for (const CommandId page : {CommandId::Connections, CommandId::Arp, CommandId::IpAddress,
                                 CommandId::Nic, CommandId::Route, CommandId::Interface}) {
        set(page, [this, page] { ActionExecute(page); });
    }
    set(CommandId::ShowUdp, [this] { actShowUDPExecute(); });
    set(CommandId::Autosave, [this] { log_->actAutosaveExecute(); });
    set(CommandId::Append, [this] { log_->actAppendExecute(); });
    set(CommandId::AutoHint, [this] { miAutoHintClick(); });
    set(CommandId::TrayIcon, [this] { miTrayIconClick(); });
    set(CommandId::ShortcutList, [this] { Tastaturbelegung1Click(); });
    set(CommandId::Firewall, [this] { miFirewallClick(); });
    set(CommandId::ProgramFolder, [this] { miProgrammOrdnerClick(); });
    set(CommandId::IniFile, [this] { miIniFileClick(); });
    set(CommandId::HighlightChanges, [this] { actHighlightChangesExecute(); });
    set(CommandId::TrafficColumns, [this] { actTrafficColumnsExecute(); });
    set(CommandId::Filter, [this] { actFilterExecute(); });
    set(CommandId::ShowIpv6, [this] { actShowIPv6Execute(); });
    set(CommandId::GroupByProcess, [this] { actGroupByProcessExecute(); });
}

bool MainShell::Execute(CommandId id) {
    return commands_.Execute(id);
}

void MainShell::ACLUpdate() {
    commands_.SetChecked(CommandId::StatusBar, statusBarShown_);
    // The listed commands are enabled exactly while the connection page is visible.
    const bool page0 = port_.VisiblePage() == PageConnections;
    // The filter field is on the connection page only.
    for (const CommandId id : {CommandId::ByName, CommandId::AllEndpoints, CommandId::Save,
                               CommandId::SaveAs, CommandId::Filter}) {
        commands_.SetEnabled(id, page0);
    }
    // The pass can take the close command away, but only the refresh and the selection give
    // it back.
    if (!page0) {
        commands_.SetEnabled(CommandId::CloseConnection, false);
    }
    // This runs on each update pass, so the refresh cycle follows every change of the AutoRefresh
    // check.
    cycle_.FollowAutoRefresh(commands_.Checked(CommandId::AutoRefresh));
}

std::optional<CommandId> MainShell::FindPageAction(int tag) const {
    return commands_.FindPageAction(tag);
}

void MainShell::HintShown(std::string_view hint) {
    // A hint reaches status panel 3 only while the status bar is shown and AutoHint is on;
    // otherwise it is dropped.
    if (statusBarShown_ && AutoHint()) {
        port_.SetStatusPanel(3, hint);
    }
}

bool MainShell::IsWindowShortcut(const KeyChord& chord) const {
    return commands_.FindByShortcut(chord).has_value();
}

void MainShell::miAutoHintClick() {
    commands_.SetChecked(CommandId::AutoHint, !AutoHint());
}

void MainShell::miTrayIconClick() {
    // Nothing changes until the next minimise or close request.
    commands_.SetChecked(CommandId::TrayIcon, !TrayOption());
}

void MainShell::actStatusBarExecute() {
    // The shell's own flag decides; ACLUpdate copies it into the StatusBar check on each pass.
    statusBarShown_ = !statusBarShown_;
    port_.ShowStatusBar(statusBarShown_);
}

void MainShell::actExitExecute() {
    // The program ends only when CloseRequested returns true; otherwise Exit does nothing more.
    if (CloseRequested()) {
        port_.EndProgram();
    }
}

}  // namespace konnexa
