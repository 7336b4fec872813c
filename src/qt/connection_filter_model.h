#pragma once

#include <QSortFilterProxyModel>

#include <vector>

namespace konnexa {

class ConnectionView;
class ReportModel;

// Shows the rows of a report model that the shell's connection view lets through, in the
// model's own order: the core sorts the list, this model never does. The list itself stays
// whole, so the log and the commands still see every row.
class ConnectionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // Both must outlive this model.
    ConnectionFilterModel(ReportModel& source, const ConnectionView& view,
                          QObject* parent = nullptr);

    // Tests every row again, after the view's filter changed.
    void Refilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ReportModel& source_;
    const ConnectionView& view_;
    // While Refilter runs: the rows the shell chose, by the list's index.
    std::vector<bool> chosen_;
    bool choosing_ = false;
};

}  // namespace konnexa
