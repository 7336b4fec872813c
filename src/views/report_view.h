#pragma once

class QTableView;

namespace konnexa {

class ReportModel;

// Makes a table view look and behave like a report list: grid lines, whole-row single
// selection, no editing, no row header, the system's fixed-pitch font, rows of one fixed height
// (so that long lists stay fast), the column widths and alignment of the list. A column whose
// width is 0 or less takes the width that the others leave. The view shows the model's changes
// of column widths, except for that column.
void ConfigureReportView(QTableView& view, ReportModel& model);

}  // namespace konnexa
