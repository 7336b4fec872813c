#include "views/report_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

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
    rows.setDefaultSectionSize(QFontMetrics(view.font()).height() + 4);

    QHeaderView& columns = *view.horizontalHeader();
    columns.setHighlightSections(false);
    columns.setSectionsMovable(false);
    columns.setStretchLastSection(false);
    columns.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const ReportList& list = model.List();
    int stretched = -1;
    for (int column = 0; column < static_cast<int>(list.ColumnCount()); ++column) {
        const int width = list.ColumnWidth(column);
        if (width > 0) {
            columns.setSectionResizeMode(column, QHeaderView::Interactive);
            columns.resizeSection(column, width);
        } else {
            columns.setSectionResizeMode(column, QHeaderView::Stretch);
            stretched = column;
        }
    }
    QObject::connect(&model, &ReportModel::columnWidthChanged, &view,
                     [&view, stretched](int column, int width) {
                         if (column != stretched && width > 0) {
                             view.horizontalHeader()->resizeSection(column, width);
                         }
                     });
}

}  // namespace konnexa
