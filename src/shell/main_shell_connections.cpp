// What a person does with the connection list: sorting by a column, the selection that allows
// closing a connection, closing it, the three view switches and the host names that arrive.
#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "shell/close_connection.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "tables/table_fillers.h"
#include "texts/connection_page.h"

namespace konnexa {

void MainShell::HeaderClicked(int column) {
    // The list is reordered in place; the view follows and keeps the selection.
    sort_->ListViewColumnClick(column);
    port_.SortMarksChanged();
}

void MainShell::SelectionChanged(std::optional<std::size_t> row) {
    ListViewSelectItem(row);
}

void MainShell::ListViewSelectItem(std::optional<std::size_t> row) {
    // Also reached while the window is taken down.
    if (destroyed_) {
        return;
    }
    const CloseCommandState state = CloseCommandFor(monitor_->List(), row, *platform_.closer);
    commands_.SetEnabled(CommandId::CloseConnection, state.enabled);
    commands_.SetHint(CommandId::CloseConnection,
                      state.familyRefused ? std::string(texts::kCannotCloseIpv6Hint) : closeHint_);
    // A disabled command shows no hint under the mouse in every toolkit: the status bar says
    // why as soon as such a row is chosen, once, so that refreshes leave other hints alone.
    if (state.familyRefused && !closeFamilyRefused_) {
        HintShown(texts::kCannotCloseIpv6Hint);
    }
    closeFamilyRefused_ = state.familyRefused;
}

void MainShell::actCloseConnectionExecute() {
    const bool closed = CloseSelectedConnection(port_, monitor_->List(), *platform_.closer,
                                                [this] { return port_.SelectedConnectionRow(); });
    if (closed) {
        ListViewSelectItem(port_.SelectedConnectionRow());
    }
}

void MainShell::actAllEndpointsExecute() {
    commands_.SetChecked(CommandId::AllEndpoints, !commands_.Checked(CommandId::AllEndpoints));
    monitor_->AllEndpointsChanged = true;
    Execute(CommandId::Refresh);
}

void MainShell::actShowUDPExecute() {
    commands_.SetChecked(CommandId::ShowUdp, !commands_.Checked(CommandId::ShowUdp));
    if (!commands_.Checked(CommandId::ShowUdp)) {
        // At once, whichever page is showing.
        monitor_->DeleteUdpRows();
    }
    Execute(CommandId::Refresh);
}

void MainShell::actShowIPv6Execute() {
    commands_.SetChecked(CommandId::ShowIpv6, !commands_.Checked(CommandId::ShowIpv6));
    // The statistics page's IPv6 columns follow the switch too.
    ShowIpv6Counters();
    if (!commands_.Checked(CommandId::ShowIpv6)) {
        // At once, whichever page is showing, as the UDP switch does.
        monitor_->DeleteIpv6Rows();
        for (const ShellList table : {ShellList::Arp, ShellList::Addresses, ShellList::Routes}) {
            DeleteIpv6TableRows(List(table));
        }
    }
    Execute(CommandId::Refresh);
}

void MainShell::actByNameExecute() {
    commands_.SetChecked(CommandId::ByName, !commands_.Checked(CommandId::ByName));
    monitor_->NamesChanged = true;
    Execute(CommandId::Refresh);
}

void MainShell::HostNamesArrived() {
    monitor_->DrainLookupAnswers();
}

}  // namespace konnexa

namespace konnexa {

void MainShell::actHighlightChangesExecute() {
    const bool on = !commands_.Checked(CommandId::HighlightChanges);
    commands_.SetChecked(CommandId::HighlightChanges, on);
    connectionPage_->SetHighlightChanges(on);
    if (on) {
        FollowChangeMarks();
    } else {
        port_.StopFadeTimer();
        DrawBackgrounds();
    }
}

void MainShell::actTrafficColumnsExecute() {
    const bool shown = !commands_.Checked(CommandId::TrafficColumns);
    commands_.SetChecked(CommandId::TrafficColumns, shown);
    connectionPage_->SetTrafficShown(shown);
    port_.ConnectionColumnsChanged();
    port_.SortMarksChanged();
    // The source reads the figures while the columns are shown or the usage is counted;
    // chosen by the person, the columns get their figures at once.
    platform_.endpoints->SetTrafficWanted(TrafficWanted());
    Execute(CommandId::Refresh);
    // Columns that stay empty say why at once.
    ShowTrafficAvailability();
    if (shown && platform_.endpoints->Traffic() != TrafficAvailability::Available) {
        HintShown(commands_.Info(CommandId::TrafficColumns).hint);
    }
}

void MainShell::actFilterExecute() {
    port_.FocusConnectionFilter();
}

void MainShell::FilterFieldEntered() {
    // Typing follows: the first keystroke is to answer as quickly as the rest.
    filterFieldFocused_ = true;
    connectionPage_->PrepareFilter();
}

void MainShell::FilterFieldLeft() {
    filterFieldFocused_ = false;
}

void MainShell::FilterEdited(std::string_view text) {
    if (connectionPage_->SetFilterText(text)) {
        port_.ConnectionFilterChanged();
    }
}

void MainShell::actGroupByProcessExecute() {
    const bool grouped = !commands_.Checked(CommandId::GroupByProcess);
    commands_.SetChecked(CommandId::GroupByProcess, grouped);
    connectionPage_->SetGrouped(grouped);
    if (grouped) {
        connectionPage_->BuildLines();
    }
    port_.ConnectionGroupingChanged();
    // The selection may have gone from a row to its group's line, or back.
    ListViewSelectItem(port_.SelectedConnectionRow());
}

LineActionResult MainShell::ConnectionLineAction(std::size_t line, LineAction action) {
    if (!connectionPage_->Grouped()) {
        return {};
    }
    return connectionPage_->Lines().Act(line, action);
}

void MainShell::GroupLineSelected(std::size_t line) {
    // A group is no connection: nothing to close.
    ListViewSelectItem(std::nullopt);
    HintShown(connectionPage_->Lines().Text(line));
}

void MainShell::FadeTimerFired() {
    // The last tick draws the rows without their marks before the timer stops.
    DrawBackgrounds();
    if (!connectionPage_->MarksLive()) {
        port_.StopFadeTimer();
    }
}

void MainShell::DrawBackgrounds() {
    port_.ConnectionBackgroundsChanged();
    connectionPage_->MarksDrawn();
}

void MainShell::FollowChangeMarks() {
    DrawBackgrounds();
    if (connectionPage_->MarksLive()) {
        port_.StartFadeTimer(kFadeStepMilliseconds);
    }
}

}  // namespace konnexa
