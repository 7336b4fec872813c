#pragma once

#include <span>

class QTableView;

namespace konnexa {

class ReportModel;

// Makes a table view look and behave like a report list: grid lines, whole-row single
// selection, no editing, no row header, the system's fixed-pitch font, rows of one fixed height
// (so that long lists stay fast), the column widths of the list (see ApplyColumnWidths). The
// view follows the model's changes of column widths, except for a column that takes the
// remaining width.
void ConfigureReportView(QTableView& view, ReportModel& model);

// Sets the widths of the first columns; a column whose width is 0 or less takes the width that
// the others leave (the last such column never less than its own width).
void ApplyColumnWidths(QTableView& view, std::span<const int> widths);

}  // namespace konnexa
