#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>

#include <vector>

namespace konnexa {

class ConnectionView;
class ReportModel;

// Shows the rows of a report model that the shell's connection view lets through, in the
// model's own order: the core sorts the list, this model never does. The list itself stays
// whole, so the log and the commands still see every row.
// At a keystroke the shown rows are the shell's choice, taken whole: a model that asked about
// each of 100,000 rows would cost more than the choice itself. Between keystrokes the rows the
// list adds, changes or sorts are tested one by one. It follows what the list model tells:
// inserts, removals, data, layout and column changes, never a move or a reset.
class ConnectionFilterModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    // Both must outlive this model.
    ConnectionFilterModel(ReportModel& source, const ConnectionView& view,
                          QObject* parent = nullptr);

    // Shows the rows the view lets through now, after its filter changed.
    void Refilter();

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int SourceRow(int row) const { return all_ ? row : rows_[static_cast<std::size_t>(row)]; }
    // The first shown row whose source row is sourceRow or comes after it.
    int FirstShownFrom(int sourceRow) const;
    // The source rows from first to last that the view lets through.
    std::vector<int> PassingRows(int first, int last) const;
    // Which rows are shown changes: told as one layout change, in which the persistent
    // indexes (the selection, the current row) follow their source rows or go.
    void BeginRemap();
    void EndRemap();
    void TestAllRows();

    void SourceRowsInserted(int first, int last);
    void SourceRowsAboutToBeRemoved(int first, int last);
    void SourceRowsRemoved(int first, int last);
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    ReportModel& source_;
    const ConnectionView& view_;
    // Without a filter every source row is shown, the first count_ of them; with one, rows_
    // holds the shown source rows in ascending order.
    bool all_ = true;
    int count_ = 0;
    std::vector<int> rows_;
    // A removal of shown rows is being told to the views.
    bool removing_ = false;
    QModelIndexList remapFrom_;
    QList<QPersistentModelIndex> remapSources_;
};

}  // namespace konnexa
