// What a person does with the connection list: sorting by a column, the selection that allows
// closing a connection, closing it, the three view switches and the list's popup menu.
#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

#include <cerrno>
#include <cstdint>

#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "qt/main_form.h"
#include "qt/message_dialog.h"
#include "qt/report_model.h"
#include "qt/texts.h"

namespace konnexa {

namespace {

// The closer's answer when no such connection exists (any more).
constexpr std::uint32_t kNoSuchConnection = ENOENT;

}  // namespace

void TMainForm::ListViewColumnClick(int column) {
    // The list is reordered in place; the view follows through a layout change that keeps
    // the selection.
    sort_->ListViewColumnClick(column);
    ShowSortMarks();
}

void TMainForm::ListViewSelectItem() {
    // Also reached while the window is taken down, when the views let go of their models.
    if (destroyed_) {
        return;
    }
    bool established = false;
    const QModelIndexList selected = ListView->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        const QAbstractItemModel& model = *ListView->model();
        const QModelIndex status = model.index(selected.first().row(), kStatusColumn);
        established = model.data(status).toString() == texts::EstablishedStateName();
    }
    actCloseConnection->setEnabled(established);
}

void TMainForm::actCloseConnectionExecute() {
    if (MessageDialog(texts::CloseConnectionQuestion(), MessageKind::Confirmation,
                      {MessageButton::Yes, MessageButton::No}) != ResultYes) {
        return;
    }
    // The question is modal and the refresh timer runs meanwhile: the row selected now counts,
    // and it may be gone or be another one.
    ReportModel& model = ModelOf(ListView);
    model.Flush();  // the view's row numbers are the list's again
    const QModelIndexList selected = ListView->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    ReportList& list = monitor_->List();
    const auto index = static_cast<std::size_t>(selected.first().row());
    if (index >= list.Count() || !IsTcpImage(list.Row(index).imageIndex)) {
        return;
    }
    auto* record = dynamic_cast<ConnectionItemData*>(list.Record(index));
    if (record == nullptr || !record->IsTcp()) {
        return;
    }
    // Left at 12 when closing fails; the next refresh writes the real state back.
    record->dwState = kTcpStateDeleteTcb;
    const std::uint32_t result = platform_.closer->SetTcpEntry(record->TcpRow());
    if (result == kNoSuchConnection) {
        // It ended while the question was open; the next refresh takes its row away.
        throw PlatformError(result, texts::ConnectionGone().toStdString());
    }
    CheckPlatformResult(result);
    list.Delete(index);
    model.Flush();
    ListViewSelectItem();
}

void TMainForm::actAllEndpointsExecute() {
    actAllEndpoints->setChecked(!actAllEndpoints->isChecked());
    monitor_->AllEndpointsChanged = true;
    Execute(actRefresh);
}

void TMainForm::actShowUDPExecute() {
    actShowUDP->setChecked(!actShowUDP->isChecked());
    if (!actShowUDP->isChecked()) {
        // At once, whichever page is showing.
        monitor_->DeleteUdpRows();
        ModelOf(ListView).Flush();
    }
    Execute(actRefresh);
}

void TMainForm::actByNameExecute() {
    actByName->setChecked(!actByName->isChecked());
    monitor_->NamesChanged = true;
    Execute(actRefresh);
}

void TMainForm::PopupMenu1Popup() {
    // The update of actConnections, which is the window's one update pass: the menu shows the
    // states that belong to the page showing, also on the adapter and routing pages.
    acl_.RunUpdatePass();
}

}  // namespace konnexa
