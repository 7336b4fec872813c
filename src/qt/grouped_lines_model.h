#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/grouped_lines.h"

class QTimer;

namespace konnexa {

class ConnectionView;
class ReportModel;
struct ReportRow;

// Shows the connection page's lines while it is grouped by process: each group's line, whose
// one text the view spans across the row, and the rows of the open groups, whose cells are the
// list model's own. The lines are the shell's; this model holds the ones it last told the
// views of and moves the views' selection and current line to where their row or group stands
// when they are built anew, without a reset.
class GroupedLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Both must outlive this model.
    GroupedLinesModel(ReportModel& source, ConnectionView& page, QObject* parent = nullptr);

    // Whether a view shows the lines: only then does a change of the list build them anew,
    // so that the flat list costs nothing more for them.
    void SetActive(bool active);
    bool Active() const { return active_; }
    // Groups the list anew (regroup) or takes the shell's lines as they are after a group was
    // opened or closed, and tells the views.
    void Rebuild(bool regroup = true);
    // Whether the list changed since the lines were built; they are built anew once the event
    // loop runs, or by Rebuild before.
    bool RebuildPending() const { return rebuildPending_; }

    // The line's list row; nothing for a group line or a line that is none.
    std::optional<std::size_t> ListRowOf(int line) const;
    bool IsGroupLine(int line) const;
    // The line that shows what was selected, by the shell's identity of it.
    std::optional<int> LineOf(const LineIdentity& identity) const;
    LineIdentity IdentityOf(int line) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The lines were built anew: the view spans the group lines again.
    void linesRebuilt();

private:
    void ScheduleRebuild();
    // The row a line shows as the list model knows it; null when that is another row by now.
    int SourceRow(std::size_t line) const;

    ReportModel& source_;
    ConnectionView& page_;
    QTimer* rebuildTimer_ = nullptr;
    bool rebuildPending_ = false;
    bool active_ = false;
    // The lines as last told: the shell's lines, each row line's row and each group's text.
    std::vector<PageLine> lines_;
    std::vector<const ReportRow*> rows_;
    std::vector<std::string> processes_;
    std::vector<QString> groupTexts_;
};

}  // namespace konnexa
