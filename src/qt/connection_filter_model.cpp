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
    // The shell chooses the rows at once, narrowing its last choice while the text grows;
    // asked row by row, the proxy would compare every row anew at every keystroke.
    if (view_.Filtering()) {
        chosen_ = view_.ShownRowFlags();
    }
    choosing_ = true;
    // One layout change rather than a removal or an insertion for every run of rows, which
    // costs the views far more when the choice is scattered; the selection is kept either way.
    invalidate();
    rowCount();  // the proxy's mapping is built now, while the choice is at hand
    choosing_ = false;
    chosen_ = {};
}

bool ConnectionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid()) {
        return false;
    }
    if (!view_.Filtering()) {
        return true;
    }
    if (choosing_) {
        const auto index = static_cast<std::size_t>(sourceRow);
        return index < chosen_.size() && chosen_[index];
    }
    const ReportRow* row = source_.ShownRow(sourceRow);
    return row != nullptr && view_.RowShown(*row);
}

}  // namespace konnexa
