#pragma once

#include <QSortFilterProxyModel>
#include <QString>

#include "monitor/row_filter.h"

namespace konnexa {

class ReportModel;

// Shows the rows of a report model that pass the quick filter, in the model's own order: the
// core sorts the list, this model never does. The list itself stays whole, so the log and the
// commands still see every row.
class ConnectionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // The model must outlive this one.
    explicit ConnectionFilterModel(ReportModel& source, QObject* parent = nullptr);

    void SetFilterText(const QString& text);
    QString FilterText() const { return text_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ReportModel& source_;
    RowFilter filter_;
    QString text_;
};

}  // namespace konnexa
