#include "qt/connection_filter_model.h"

#include "qt/report_model.h"

namespace konnexa {

ConnectionFilterModel::ConnectionFilterModel(ReportModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    // Rows whose texts change (a new state, a host name) are tested again.
    setDynamicSortFilter(true);
    setSourceModel(&source);
}

void ConnectionFilterModel::SetFilterText(const QString& text) {
    if (text == text_) {
        return;
    }
    // The rows are tested against the list, whose numbering the views must share first.
    source_.Flush();
    text_ = text;
    filter_.SetText(text.toStdString());
    invalidateRowsFilter();
}

bool ConnectionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid()) {
        return false;
    }
    if (filter_.Empty()) {
        return true;
    }
    const ReportRow* row = source_.ShownRow(sourceRow);
    return row != nullptr && filter_.Matches(*row);
}

}  // namespace konnexa
