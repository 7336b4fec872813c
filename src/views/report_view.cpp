/*
 * Sets up a Qt table view to show a report model's list and keeps its column widths in step with
 * the model. Widths come from the list at setup and from the model's columnWidthChanged signal
 * afterwards; a width of zero or less makes a column stretch.
 */
#include "views/report_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <vector>

#include "views/report_model.h"

namespace konnexa {

void ConfigureReportView(QTableView& view, ReportModel& model) {
    view.setModel(&model);
    view.setShowGrid(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSortingEnabled(false);
    view.setWordWrap(false);
    view.setCornerButtonEnabled(false);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    QHeaderView& rows = *view.verticalHeader();
    rows.hide();
    rows.setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's line height plus 4 pixels, so a 16-pixel font gives 20-pixel rows.
    rows.setDefaultSectionSize(QFontMetrics(view.font()).height() + 4);

    QHeaderView& columns = *view.horizontalHeader();
    columns.setHighlightSections(false);
    columns.setSectionsMovable(false);
    columns.setStretchLastSection(false);
    columns.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    std::vector<int> widths;
    const ReportList& list = model.List();
    for (int column = 0; column < static_cast<int>(list.ColumnCount()); ++column) {
        widths.push_back(list.ColumnWidth(column));
    }
    ApplyColumnWidths(view, widths);
    // The view is the connection's context, so Qt drops the connection when the view is destroyed,
    // before the captured reference could dangle.
    QObject::connect(&model, &ReportModel::columnWidthChanged, &view,
                     [&view](int column, int width) {
                         QHeaderView& header = *view.horizontalHeader();
                         // Later changes skip widths of zero or less, columns the header lacks,
                         // and stretched columns.
                         if (width > 0 && column < header.count() &&
                             header.sectionResizeMode(column) != QHeaderView::Stretch) {
                             header.resizeSection(column, width);
                         }
                     });
}

void ApplyColumnWidths(QTableView& view, std::span<const int> widths) {
    QHeaderView& header = *view.horizontalHeader();
    // Stops at whichever runs out first, the widths or the header's columns; columns past the
    // widths keep their mode.
    for (int column = 0; column < static_cast<int>(widths.size()) && column < header.count();
         ++column) {
        const int width = widths[static_cast<std::size_t>(column)];
        if (width > 0) {
            header.setSectionResizeMode(column, QHeaderView::Interactive);
            header.resizeSection(column, width);
        } else {
            header.setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }
}

}  // namespace konnexa
