#pragma once

#include <QTableView>

namespace konnexa {

class ReportModel;

// The table view of a report list. A selected row that goes takes the selection with it: no
// neighbour is selected in its place, so that a command on the selected row never reaches
// another row the user did not choose.
class ReportTableView : public QTableView {
    Q_OBJECT

public:
    using QTableView::QTableView;

    // The first column, which takes the width the others leave, is never narrower than this:
    // where the view is too narrow, its other columns are scrolled to instead. 0 lets it shrink.
    void SetLeastFillWidth(int width);
    // Gives the first column its width again after the other columns changed.
    void FitFillColumn();

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int leastFillWidth_ = 0;
};

// Makes a table view look and behave like a report list: grid lines, whole-row single
// selection, no editing, no row header, the system's fixed-pitch font, rows of one fixed height
// (so that long lists stay fast), the column widths of the list's columns. A column that takes
// the rest fills the room the others leave (the last such column keeps its own width where
// there is none, never less than its caption), the others are never narrower than their
// captions. The
// view follows the model's changes of column widths, except for a column that takes the
// remaining width, and of captions and hidden columns (a column shown again is never narrower
// than its caption).
void ConfigureReportView(QTableView& view, ReportModel& model);

}  // namespace konnexa
