#include "qt/connection_filter_model.h"

#include "qt/report_model.h"
#include "shell/connection_view.h"

namespace konnexa {

ConnectionFilterModel::ConnectionFilterModel(ReportModel& source, const ConnectionView& view,
                                             QObject* parent)
    : QSortFilterProxyModel(parent), source_(source), view_(view) {
    // Rows whose texts change (a new state, a host name) are tested again.
    setDynamicSortFilter(true);
    setSourceModel(&source);
}

void ConnectionFilterModel::Refilter() {
    // The rows are tested against the list, whose numbering the views must share first.
    source_.Flush();
    invalidateRowsFilter();
}

bool ConnectionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid()) {
        return false;
    }
    if (!view_.Filtering()) {
        return true;
    }
    const ReportRow* row = source_.ShownRow(sourceRow);
    return row != nullptr && view_.RowShown(*row);
}

}  // namespace konnexa
