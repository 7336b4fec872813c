#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "monitor/report_list.h"

namespace konnexa {

// Shows a report list to Qt's item views. The list's changes arrive as exact row inserts,
// removals, data changes and layout changes, never as a reset, so selection and scroll position
// survive every refresh. Changes are collected and told at the end of an update bracket, at
// Flush, before a change of another kind, or at the latest when the event loop runs again:
// appends as one insert (a first fill of many rows is one signal), cell changes as one
// rectangle, neighbouring removals (the list deletes from the last row towards the first) as
// one removal.
// The list must outlive the model.
class ReportModel : public QAbstractTableModel, private ReportListObserver {
    Q_OBJECT

public:
    // The row's image index, as an int.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    // Background of the highlighted rows: remote connections.
    static QColor HighlightColour() { return {198, 211, 239}; }

    explicit ReportModel(ReportList& list, QObject* parent = nullptr);
    ~ReportModel() override;

    ReportList& List() { return list_; }
    const ReportList& List() const { return list_; }

    // The pictures behind row and header image indexes.
    void SetImages(QList<QIcon> images);
    // Rows with this image index and a record get the highlight background; -1 for none.
    void SetHighlightImageIndex(int imageIndex) { highlightImageIndex_ = imageIndex; }
    // A column whose cells give their whole text as their hint, where the view shows only part
    // of it; -1 for none.
    void SetHintColumn(int column) { hintColumn_ = column; }

    // The image shown in a column's header; -1 for none.
    void SetHeaderImage(int column, int imageIndex);
    int HeaderImage(int column) const;

    // The column drawn shaded as the sort column; -1 (or any index outside the columns) for
    // none.
    void SetShadedColumn(int column);
    int ShadedColumn() const { return shadedColumn_; }

    // Tells the views every change the list has made so far.
    void Flush();

    // The row the views know at modelRow; null for a row whose removal is not yet told.
    const ReportRow* ShownRow(int modelRow) const;

    // Columns shown after the list's own, whose texts come from their rows' records.
    struct ExtraColumn {
        QString caption;
        bool alignRight = false;
        std::function<std::string(const ReportRow&)> text;
    };
    void SetExtraColumns(std::vector<ExtraColumn> columns);
    int ExtraColumnCount() const { return static_cast<int>(extraColumns_.size()); }
    // Tells the views that every cell of the extra columns may have changed.
    void ExtraColumnsChanged();

    // Takes the backgrounds of the cells from elsewhere: called with a row and a column, it
    // returns the background to draw (invalid for the view's own). Without it the model draws
    // its highlighted rows and shaded column itself.
    using CellBackgroundRule = std::function<QVariant(const ReportRow&, int column)>;
    void SetCellBackground(CellBackgroundRule rule) { cellBackground_ = std::move(rule); }
    // Tells the views that every row's background may have changed.
    void BackgroundsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The list set a column's width.
    void columnWidthChanged(int column, int width);
    // The list changed a column's caption or hidden flag.
    void columnChanged(int column);

private:
    void UpdateEnded() override;
    void RowAppended(std::size_t index) override;
    void RowRemoving(std::size_t index) override;
    void CellChanged(std::size_t index, int column) override;
    void OrderChanging() override;
    void OrderChanged(std::span<const std::size_t> oldIndexOfNew) override;
    void ColumnWidthChanged(int column) override;
    void ColumnChanged(int column) override;

    void ScheduleFlush();
    void FlushRemoval();
    void FlushInsertsAndCells();
    bool RemovalPending() const { return removalFirst_ >= 0; }
    // The list's index of a row the views know; -1 for a row whose removal is pending.
    int ListRow(int modelRow) const;
    QIcon Image(int imageIndex) const;

    ReportList& list_;
    QList<QIcon> images_;
    std::vector<int> headerImages_;
    int highlightImageIndex_ = -1;
    int hintColumn_ = -1;
    int shadedColumn_ = -1;
    std::vector<ExtraColumn> extraColumns_;
    CellBackgroundRule cellBackground_;

    // The number of rows the views know of; the list may hold more that are yet to be told, or
    // fewer while a removal is pending.
    int shadowCount_ = 0;
    // Rows already gone from the list but not yet told as removed, in the views' numbering;
    // none when removalFirst_ < 0. While they are pending nothing else is.
    int removalFirst_ = -1;
    int removalLast_ = -1;
    // Cells changed since the last flush, as a rectangle; empty when firstDirtyRow_ < 0.
    int firstDirtyRow_ = -1;
    int lastDirtyRow_ = -1;
    int firstDirtyColumn_ = 0;
    int lastDirtyColumn_ = 0;
    bool flushQueued_ = false;
    // Set while the views are being told of changes.
    bool telling_ = false;
};

// Shades a column of the model as its sort column; -1 removes the shading.
void MarkSortedColumn(ReportModel& model, int column);

}  // namespace konnexa
