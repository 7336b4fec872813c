// What a person does with the connection list: sorting by a column, the selection that allows
// closing a connection, closing it, the three view switches and the list's popup menu.
#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

#include <cstddef>
#include <optional>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "qt/connection_extras.h"
#include "qt/main_form.h"
#include "qt/report_model.h"
#include "qt/texts.h"
#include "shell/close_connection.h"

namespace konnexa {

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
    ReportModel& model = ModelOf(ListView);
    const bool closed = CloseSelectedConnection(
        port_, monitor_->List(), *platform_.closer, [this, &model]() -> std::optional<std::size_t> {
            model.Flush();  // the view's row numbers are the list's again
            const QModelIndexList selected = ListView->selectionModel()->selectedRows();
            if (selected.isEmpty()) {
                return std::nullopt;
            }
            // The view may show the list filtered.
            return extras_->ListRowOf(selected.first());
        });
    if (closed) {
        model.Flush();
        ListViewSelectItem();
    }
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
