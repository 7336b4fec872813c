/*
 * Shows a ReportList in Qt views as a table, and hears of the list's changes as its observer. The
 * model keeps its own count of the rows the views know (shadowCount_), a pending block of removed
 * rows that are still shown under their old numbers, and a rectangle of changed cells. Each list
 * change updates these and queues a single Flush, which tells the views of the removal, then of
 * appended rows, then of changed cells. Extra columns computed by callbacks follow the list's own
 * columns.
 */
#include "qt/report_model.h"

#include <QMetaObject>
#include <QScopedValueRollback>

#include <algorithm>

namespace konnexa {

// Starts with the views knowing every current row and with no header image (-1) for each of the
// list's columns. Registering as observer sends later list changes here, and the destructor
// unregisters.
ReportModel::ReportModel(ReportList& list, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      headerImages_(list.ColumnCount(), -1),
      shadowCount_(static_cast<int>(list.Count())) {
    list_.SetObserver(this);
}

ReportModel::~ReportModel() {
    list_.SetObserver(nullptr);
}

void ReportModel::SetImages(QList<QIcon> images) {
    images_ = std::move(images);
    // Icons appear in column 0 and in the headers, so both the whole table and every header are
    // told.
    if (shadowCount_ > 0) {
        emit dataChanged(index(0, 0), index(shadowCount_ - 1, columnCount() - 1),
                         {Qt::DecorationRole});
    }
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

void ReportModel::SetHeaderImage(int column, int imageIndex) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    auto& image = headerImages_[static_cast<std::size_t>(column)];
    if (image != imageIndex) {
        image = imageIndex;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

int ReportModel::HeaderImage(int column) const {
    if (column < 0 || column >= columnCount()) {
        return -1;
    }
    return headerImages_[static_cast<std::size_t>(column)];
}

void ReportModel::SetShadedColumn(int column) {
    // A column outside the table turns shading off (-1).
    if (column < 0 || column >= columnCount()) {
        column = -1;
    }
    if (column == shadedColumn_) {
        return;
    }
    const int previous = std::exchange(shadedColumn_, column);
    if (shadowCount_ == 0) {
        return;
    }
    // Both the old and the new column repaint: moving from 2 to 4 emits for column 2 and then 4,
    // while moving from -1 to 3 emits only for 3.
    for (const int changed : {previous, column}) {
        if (changed >= 0) {
            emit dataChanged(index(0, changed), index(shadowCount_ - 1, changed),
                             {Qt::BackgroundRole});
        }
    }
}

void ReportModel::Flush() {
    // The removal is told first. shadowCount_ still counts the removed rows, so comparing it with
    // the list's count before that would miss appended rows.
    FlushRemoval();
    FlushInsertsAndCells();
}

void ReportModel::FlushRemoval() {
    if (!RemovalPending() || telling_) {
        return;
    }
    // A view may ask for a flush while it hears of the removal (a selection that goes with the
    // rows); the removal is told once.
    const QScopedValueRollback<bool> telling(telling_, true);
    // The range is in the views' numbering, which still includes the removed rows.
    beginRemoveRows({}, removalFirst_, removalLast_);
    shadowCount_ -= removalLast_ - removalFirst_ + 1;
    // The range is cleared before endRemoveRows, so views that read rows during it get list rows
    // one to one through ListRow.
    removalFirst_ = removalLast_ = -1;
    endRemoveRows();
}

void ReportModel::FlushInsertsAndCells() {
    if (telling_) {
        return;
    }
    const QScopedValueRollback<bool> telling(telling_, true);
    const int count = static_cast<int>(list_.Count());
    // Every list row beyond the views' count is told as appended: with 10 rows known and 13 in the
    // list, rows 10..12 are inserted.
    if (count > shadowCount_) {
        beginInsertRows({}, shadowCount_, count - 1);
        shadowCount_ = count;
        endInsertRows();
    }
    if (firstDirtyRow_ >= 0) {
        // The changed rectangle is clipped to the known rows, and dropped if it lies wholly past
        // them.
        const int last = std::min(lastDirtyRow_, shadowCount_ - 1);
        if (firstDirtyRow_ <= last) {
            emit dataChanged(index(firstDirtyRow_, firstDirtyColumn_),
                             index(last, lastDirtyColumn_));
        }
        firstDirtyRow_ = -1;
    }
}

// Null for a row the views still know but the list has already removed, and for an index out of
// range.
const ReportRow* ReportModel::ShownRow(int modelRow) const {
    if (modelRow < 0 || modelRow >= shadowCount_) {
        return nullptr;
    }
    const int listRow = ListRow(modelRow);
    return listRow < 0 ? nullptr : &list_.Row(static_cast<std::size_t>(listRow));
}

void ReportModel::SetExtraColumns(std::vector<ExtraColumn> columns) {
    const int own = static_cast<int>(list_.ColumnCount());
    // Old and new extra columns are told as a separate removal and insertion, both starting right
    // after the list's own columns. headerImages_ keeps one entry per column, and new entries have
    // no image.
    if (!extraColumns_.empty()) {
        beginRemoveColumns({}, own, own + ExtraColumnCount() - 1);
        extraColumns_.clear();
        headerImages_.resize(list_.ColumnCount());
        endRemoveColumns();
    }
    if (!columns.empty()) {
        beginInsertColumns({}, own, own + static_cast<int>(columns.size()) - 1);
        extraColumns_ = std::move(columns);
        headerImages_.resize(list_.ColumnCount() + extraColumns_.size(), -1);
        endInsertColumns();
    }
    // A shaded extra column that no longer exists stops being shaded.
    if (shadedColumn_ >= columnCount()) {
        shadedColumn_ = -1;
    }
}

void ReportModel::ExtraColumnsChanged() {
    // Only the extra columns' text is recomputed, for every known row.
    if (shadowCount_ > 0 && !extraColumns_.empty()) {
        emit dataChanged(index(0, static_cast<int>(list_.ColumnCount())),
                         index(shadowCount_ - 1, columnCount() - 1), {Qt::DisplayRole});
    }
}

void ReportModel::BackgroundsChanged() {
    if (shadowCount_ > 0) {
        emit dataChanged(index(0, 0), index(shadowCount_ - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
    }
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shadowCount_;
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.ColumnCount() + extraColumns_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // A row that is still shown but already gone from the list yields no data.
    const int listRow = ListRow(index.row());
    if (listRow < 0) {
        return {};
    }
    const auto rowIndex = static_cast<std::size_t>(listRow);
    const int column = index.column();
    const int ownColumns = static_cast<int>(list_.ColumnCount());
    // Extra columns answer their own text, alignment and image index. For backgrounds they fall
    // through to the shared code below, so shading and highlighting cover them too.
    if (column >= ownColumns && role != Qt::BackgroundRole) {
        const ExtraColumn& extra = extraColumns_[static_cast<std::size_t>(column - ownColumns)];
        switch (role) {
            case Qt::DisplayRole:
                return extra.text ? QString::fromStdString(extra.text(list_.Row(rowIndex)))
                                  : QString();
            case Qt::TextAlignmentRole:
                return extra.alignRight ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            case ImageIndexRole:
                return list_.Row(rowIndex).imageIndex;
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::StatusTipRole:
            // The status tip is the cell's text, and only in the hint column.
            if (column != hintColumn_) {
                return {};
            }
            [[fallthrough]];
        case Qt::DisplayRole: {
            const std::string_view text = list_.Text(rowIndex, column);
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        case Qt::DecorationRole:
            // The row's icon is drawn only in the first column, and an image index with no icon
            // gives none.
            if (column == 0) {
                const QIcon image = Image(list_.Row(rowIndex).imageIndex);
                if (!image.isNull()) {
                    return image;
                }
            }
            return {};
        case Qt::TextAlignmentRole:
            return list_.Column(column).alignRight
                       ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole: {
            const ReportRow& row = list_.Row(rowIndex);
            // A cell background callback, when set, decides alone. Otherwise a row is highlighted
            // when its image index is the highlight index and it has a record.
            if (cellBackground_) {
                return cellBackground_(row, column);
            }
            const bool highlighted = highlightImageIndex_ >= 0 &&
                                     row.imageIndex == highlightImageIndex_ &&
                                     row.record != nullptr;
            QVariant background;
            if (column == shadedColumn_) {
                // The shaded column is light grey, or on highlighted rows the highlight colour
                // darkened by the factor 108 (brightness divided by 1.08). Other cells get no
                // background.
                background = highlighted ? HighlightColour().darker(108) : QColor(240, 240, 240);
            } else if (highlighted) {
                background = HighlightColour();
            }
            return background;
        }
        case ImageIndexRole:
            return list_.Row(rowIndex).imageIndex;
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers exist; vertical ones and unknown sections are empty.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    const int ownColumns = static_cast<int>(list_.ColumnCount());
    if (section >= ownColumns) {
        const ExtraColumn& extra = extraColumns_[static_cast<std::size_t>(section - ownColumns)];
        switch (role) {
            case Qt::DisplayRole:
                return extra.caption;
            case Qt::DecorationRole: {
                const QIcon image = Image(HeaderImage(section));
                return image.isNull() ? QVariant() : QVariant(image);
            }
            case Qt::TextAlignmentRole:
                return extra.alignRight ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(list_.Column(section).caption);
        case Qt::DecorationRole: {
            const QIcon image = Image(HeaderImage(section));
            return image.isNull() ? QVariant() : QVariant(image);
        }
        case Qt::TextAlignmentRole:
            return list_.Column(section).alignRight
                       ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ReportModel::UpdateEnded() {
    // The end of a batch of list changes is told to the views at once, without waiting for the
    // queued flush.
    Flush();
}

void ReportModel::RowAppended(std::size_t /*index*/) {
    // The pending removal is told first, so the list's numbering and the views' agree again before
    // the new row is inserted.
    FlushRemoval();
    ScheduleFlush();
}

void ReportModel::RowRemoving(std::size_t index) {
    // Rows and cells the views do not know yet are told while their indexes still hold.
    if (!RemovalPending()) {
        FlushInsertsAndCells();
    }
    const int listRow = static_cast<int>(index);
    // Maps the list index to the views' numbering: with rows 3..4 pending, list row 3 is view row
    // 5 and list row 2 stays view row 2.
    const int row = listRow < removalFirst_ || !RemovalPending()
                        ? listRow
                        : listRow + (removalLast_ - removalFirst_ + 1);
    // A row next to the pending block extends it: removing list row 3 grows 3..4 to 3..5, and
    // removing list row 2 grows it to 2..4. Any other row first has the old block told.
    if (RemovalPending() && row == removalFirst_ - 1) {
        removalFirst_ = row;
    } else if (RemovalPending() && row == removalLast_ + 1) {
        removalLast_ = row;
    } else {
        FlushRemoval();  // the views' numbering is the list's again
        removalFirst_ = removalLast_ = listRow;
    }
    ScheduleFlush();
}

void ReportModel::CellChanged(std::size_t index, int column) {
    FlushRemoval();
    const int row = static_cast<int>(index);
    if (row >= shadowCount_) {
        return;  // the pending insert shows the new text
    }
    // The image index also decides the row's background in every column.
    const int first = column == kImageColumn ? 0 : column;
    const int last = column == kImageColumn ? columnCount() - 1 : column;
    // Changes merge into one bounding rectangle: cells (2,1) and (5,3) give rows 2..5 and columns
    // 1..3, so the cells between them are told too.
    if (firstDirtyRow_ < 0) {
        firstDirtyRow_ = lastDirtyRow_ = row;
        firstDirtyColumn_ = first;
        lastDirtyColumn_ = last;
    } else {
        firstDirtyRow_ = std::min(firstDirtyRow_, row);
        lastDirtyRow_ = std::max(lastDirtyRow_, row);
        firstDirtyColumn_ = std::min(firstDirtyColumn_, first);
        lastDirtyColumn_ = std::max(lastDirtyColumn_, last);
    }
    ScheduleFlush();
}

void ReportModel::OrderChanging() {
    // Pending changes are told first so that the views' row count equals the list's during the
    // reordering.
    Flush();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReportModel::OrderChanged(std::span<const std::size_t> oldIndexOfNew) {
    // Inverts the permutation: oldIndexOfNew {2,0,1} gives newIndexOfOld {1,2,0}, so a persistent
    // index on old row 2 moves to row 0.
    std::vector<int> newIndexOfOld(oldIndexOfNew.size());
    for (std::size_t i = 0; i < oldIndexOfNew.size(); ++i) {
        newIndexOfOld[oldIndexOfNew[i]] = static_cast<int>(i);
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) {
        to.append(index(newIndexOfOld[static_cast<std::size_t>(old.row())], old.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReportModel::ColumnWidthChanged(int column) {
    emit columnWidthChanged(column, list_.ColumnWidth(column));
}

void ReportModel::ColumnChanged(int column) {
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnChanged(column);
}

void ReportModel::ScheduleFlush() {
    // At most one flush is queued. It runs later from the event loop, so many list changes made
    // together reach the views together.
    if (flushQueued_) {
        return;
    }
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before flushing, so changes made during the flush queue another
            // one.
            flushQueued_ = false;
            Flush();
        },
        Qt::QueuedConnection);
}

int ReportModel::ListRow(int modelRow) const {
    // With rows 3..4 pending, view rows below 3 equal list rows, rows 3 and 4 give -1, and view
    // row 6 is list row 4.
    if (!RemovalPending() || modelRow < removalFirst_) {
        return modelRow;
    }
    if (modelRow <= removalLast_) {
        return -1;
    }
    return modelRow - (removalLast_ - removalFirst_ + 1);
}

QIcon ReportModel::Image(int imageIndex) const {
    // Unknown image indexes, -1 among them, give a null icon.
    if (imageIndex < 0 || imageIndex >= images_.size()) {
        return {};
    }
    return images_[imageIndex];
}

void MarkSortedColumn(ReportModel& model, int column) {
    model.SetShadedColumn(column);
}

}  // namespace konnexa
