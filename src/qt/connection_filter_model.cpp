/*
 * Shows a report model's top-level rows through the connection view's filter, keeping the model's
 * order and never sorting. It is in one of two states. In the first, all_ is set and the first
 * count_ source rows are shown as they are. In the second, rows_ lists the shown source rows in
 * ascending order, and FirstShownFrom binary-searches it to turn source rows into proxy rows.
 * Refilter takes a new choice whole, while the source's insert, removal, data and layout signals
 * update only the rows they touch. Changes to which rows are shown go out as one layout change, so
 * BeginRemap and EndRemap must always come in pairs.
 */
#include "qt/connection_filter_model.h"

#include <algorithm>

#include "qt/report_model.h"
#include "shell/connection_view.h"

namespace konnexa {

ConnectionFilterModel::ConnectionFilterModel(ReportModel& source, const ConnectionView& view,
                                             QObject* parent)
    : QAbstractProxyModel(parent), source_(source), view_(view), count_(source.rowCount()) {
    setSourceModel(&source);
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& under, int first, int last) {
                // Only top-level rows count: parent() always returns an invalid index here, so no
                // child row can map into this model.
                if (!under.isValid()) {
                    SourceRowsInserted(first, last);
                }
            });
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& under, int first, int last) {
                if (!under.isValid()) {
                    SourceRowsAboutToBeRemoved(first, last);
                }
            });
    connect(&source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& under, int first, int last) {
                if (!under.isValid()) {
                    SourceRowsRemoved(first, last);
                }
            });
    connect(&source, &QAbstractItemModel::dataChanged, this,
            &ConnectionFilterModel::SourceDataChanged);
    // The list sorted: the same rows are shown, at their new places.
    connect(&source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { BeginRemap(); });
    // A sort renumbers the source rows, so rows_ is rebuilt from the new numbering before EndRemap
    // maps the persistent indexes back onto it.
    connect(&source, &QAbstractItemModel::layoutChanged, this, [this] {
        TestAllRows();
        EndRemap();
    });
    connect(
        &source, &QAbstractItemModel::columnsAboutToBeInserted, this,
        [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
    connect(&source, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(
        &source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
        [this](const QModelIndex&, int first, int last) { beginRemoveColumns({}, first, last); });
    connect(&source, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
    // Horizontal sections match one to one. A vertical change is re-announced for every shown row,
    // because its source range need not map to a contiguous range of proxy rows.
    connect(&source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal) {
                    emit headerDataChanged(orientation, first, last);
                } else if (rowCount() > 0) {
                    emit headerDataChanged(orientation, 0, rowCount() - 1);
                }
            });
}

void ConnectionFilterModel::Refilter() {
    // The shell chooses by the list's numbering, which the views must share first.
    source_.Flush();
    // Without a filter, the model switches to showing everything once; if all_ is already set,
    // nothing is emitted.
    if (!view_.Filtering()) {
        if (!all_) {
            BeginRemap();
            all_ = true;
            count_ = source_.rowCount();
            rows_ = {};
            EndRemap();
        }
        return;
    }
    std::vector<int> chosen;
    // ShownRows numbers the list itself, so it is only used when the model has exactly the list's
    // row count; otherwise each model row is tested through the view.
    if (static_cast<std::size_t>(source_.rowCount()) == source_.List().Count()) {
        // The shell narrows its last choice while the text grows, from the rows' folded texts.
        const std::vector<std::size_t> shown = view_.ShownRows();
        chosen.assign(shown.begin(), shown.end());
    } else {
        chosen = PassingRows(0, source_.rowCount() - 1);
    }
    // The same rows as before (a keystroke that changes nothing shown) tell the views nothing.
    // The chosen rows ascend, so as many as there are, ending with the last, are all of them.
    const bool same = all_ ? chosen.size() == static_cast<std::size_t>(count_) &&
                                 (chosen.empty() || chosen.back() == count_ - 1)
                           : chosen == rows_;
    // Even when nothing shown changes, the model leaves the all state so that later inserts are
    // tested against the filter. For example, count_ 5 and chosen {0,1,2,3,4} emit nothing but set
    // rows_.
    if (same) {
        all_ = false;
        rows_ = std::move(chosen);
        return;
    }
    // One layout change rather than a removal or an insertion for every run of rows, which
    // costs the views far more when the choice is scattered; the selection is kept either way.
    BeginRemap();
    all_ = false;
    rows_ = std::move(chosen);
    EndRemap();
}

QModelIndex ConnectionFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    // Indexes from any other model map to nothing.
    if (!proxyIndex.isValid() || proxyIndex.model() != this) {
        return {};
    }
    return source_.index(SourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ConnectionFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != &source_) {
        return {};
    }
    const int sourceRow = sourceIndex.row();
    const int row = FirstShownFrom(sourceRow);
    // FirstShownFrom gives the position where sourceRow would be, so a hidden row lands on a later
    // source row or past the end. With rows_ {2,5,9}: source 5 gives position 1 and maps to proxy
    // row 1, while source 6 gives position 2, where SourceRow is 9, so the result is invalid.
    if (row >= rowCount() || SourceRow(row) != sourceRow) {
        return {};
    }
    return index(row, sourceIndex.column());
}

QModelIndex ConnectionFilterModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex ConnectionFilterModel::parent(const QModelIndex& /*child*/) const {
    return {};
}

// All rows share the invalid parent, so the given index adds nothing beyond the row and column.
QModelIndex ConnectionFilterModel::sibling(int row, int column,
                                           const QModelIndex& /*index*/) const {
    return index(row, column);
}

int ConnectionFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return all_ ? count_ : static_cast<int>(rows_.size());
}

int ConnectionFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.columnCount();
}

bool ConnectionFilterModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant ConnectionFilterModel::data(const QModelIndex& index, int role) const {
    return source_.data(mapToSource(index), role);
}

QVariant ConnectionFilterModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    // Row headers show the source's header for the source row behind each proxy row.
    if (orientation == Qt::Vertical && section >= 0 && section < rowCount()) {
        section = SourceRow(section);
    }
    return source_.headerData(section, orientation, role);
}

int ConnectionFilterModel::FirstShownFrom(int sourceRow) const {
    if (all_) {
        // Past the end, the result is count_. For example, with count_ 10, source row 12 gives 10.
        return std::clamp(sourceRow, 0, count_);
    }
    return static_cast<int>(std::lower_bound(rows_.begin(), rows_.end(), sourceRow) -
                            rows_.begin());
}

// The range is empty when last is below first, so an empty source, tested as 0 to -1, passes
// nothing. A row for which ShownRow returns null is never shown.
std::vector<int> ConnectionFilterModel::PassingRows(int first, int last) const {
    std::vector<int> passing;
    for (int sourceRow = first; sourceRow <= last; ++sourceRow) {
        const ReportRow* row = source_.ShownRow(sourceRow);
        if (row != nullptr && view_.RowShown(*row)) {
            passing.push_back(sourceRow);
        }
    }
    return passing;
}

// The source indexes are held as persistent indexes, so a sort in the source also carries them to
// their new rows before EndRemap reads them.
void ConnectionFilterModel::BeginRemap() {
    emit layoutAboutToBeChanged();
    remapFrom_ = persistentIndexList();
    remapSources_.clear();
    remapSources_.reserve(remapFrom_.size());
    for (const QModelIndex& from : remapFrom_) {
        remapSources_.append(QPersistentModelIndex(mapToSource(from)));
    }
}

// A persistent index whose source row is now hidden maps to an invalid index and so drops out of
// the selection.
void ConnectionFilterModel::EndRemap() {
    QModelIndexList to;
    to.reserve(remapFrom_.size());
    for (const QPersistentModelIndex& source : remapSources_) {
        to.append(mapFromSource(source));
    }
    changePersistentIndexList(remapFrom_, to);
    remapFrom_.clear();
    remapSources_.clear();
    emit layoutChanged();
}

void ConnectionFilterModel::TestAllRows() {
    if (all_) {
        count_ = source_.rowCount();
    } else {
        rows_ = PassingRows(0, source_.rowCount() - 1);
    }
}

// Rows after the insertion are renumbered first, then only the new rows are tested. For example,
// with rows_ {2,5,9} and source rows 4 to 5 inserted: at is 1, 5 and 9 become 7 and 11, and if
// only 4 passes, proxy row 1 is inserted, giving {2,4,7,11}.
void ConnectionFilterModel::SourceRowsInserted(int first, int last) {
    const int added = last - first + 1;
    if (all_) {
        beginInsertRows({}, first, last);
        count_ += added;
        endInsertRows();
        return;
    }
    // The rows after the new ones keep their places here, under their new source numbers.
    const int at = FirstShownFrom(first);
    for (auto later = rows_.begin() + at; later != rows_.end(); ++later) {
        *later += added;
    }
    const std::vector<int> passing = PassingRows(first, last);
    if (passing.empty()) {
        return;
    }
    // The new rows that pass are consecutive in rows_, because every shown source row before first
    // sits before at and every later one sits after it.
    beginInsertRows({}, at, at + static_cast<int>(passing.size()) - 1);
    rows_.insert(rows_.begin() + at, passing.begin(), passing.end());
    endInsertRows();
}

void ConnectionFilterModel::SourceRowsAboutToBeRemoved(int first, int last) {
    const int from = FirstShownFrom(first);
    // The shown rows among the removed ones occupy proxy rows from to to-1. For example, with
    // rows_ {2,5,9}, removing source rows 4 to 6 gives from 1 and to 2, so proxy row 1 goes.
    const int to = FirstShownFrom(last + 1);
    if (to > from) {
        beginRemoveRows({}, from, to - 1);
        // The flag remembers that beginRemoveRows was called, so endRemoveRows follows only then
        // and exactly once.
        removing_ = true;
    }
}

void ConnectionFilterModel::SourceRowsRemoved(int first, int last) {
    const int removed = last - first + 1;
    if (all_) {
        count_ -= removed;
    } else {
        // This uses the old numbering: the source has already removed the rows, but rows_ still
        // holds their numbers. In the example, 9 becomes 6 and 5 is erased, leaving {2,6}.
        const auto from = rows_.begin() + FirstShownFrom(first);
        const auto to = rows_.begin() + FirstShownFrom(last + 1);
        for (auto later = to; later != rows_.end(); ++later) {
            *later -= removed;
        }
        rows_.erase(from, to);
    }
    if (removing_) {
        removing_ = false;
        endRemoveRows();
    }
}

void ConnectionFilterModel::SourceDataChanged(const QModelIndex& topLeft,
                                              const QModelIndex& bottomRight,
                                              const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid()) {
        return;
    }
    const int firstRow = topLeft.row();
    const int lastRow = bottomRight.row();
    // The filter reads the texts of the list's own columns: a new state or host name may show
    // or hide a row; colours and the traffic columns do not.
    const bool textsChanged =
        (roles.isEmpty() || roles.contains(Qt::DisplayRole)) &&
        static_cast<std::size_t>(topLeft.column()) < source_.List().ColumnCount();
    // With everything shown, a changed text cannot show or hide any row.
    if (!all_ && textsChanged) {
        const int from = FirstShownFrom(firstRow);
        const int to = FirstShownFrom(lastRow + 1);
        std::vector<int> passing = PassingRows(firstRow, lastRow);
        // Only when the rows that now pass differ from the shown slice is the slice replaced,
        // under one layout change.
        if (!std::equal(passing.begin(), passing.end(), rows_.begin() + from, rows_.begin() + to)) {
            BeginRemap();
            rows_.erase(rows_.begin() + from, rows_.begin() + to);
            rows_.insert(rows_.begin() + from, passing.begin(), passing.end());
            EndRemap();
        }
    }
    // This is worked out again because the replacement above may have changed how many of these
    // rows are shown.
    const int from = FirstShownFrom(firstRow);
    const int to = FirstShownFrom(lastRow + 1);
    if (to > from) {
        emit dataChanged(index(from, topLeft.column()), index(to - 1, bottomRight.column()), roles);
    }
}

}  // namespace konnexa
