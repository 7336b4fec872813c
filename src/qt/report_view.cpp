/*
 * Makes Qt table views look and behave like report lists. ConfigureReportView sets the view's
 * look, sizes each of the list's own columns through ApplyColumnWidth, and connects the model's
 * columnChanged and columnWidthChanged signals so the header keeps up with the list.
 * ReportTableView keeps its first column at least leastFillWidth_ wide: FitFillColumn adds up the
 * widths of the other shown columns, stretches column 0 when the remaining viewport room is at
 * least that width, and otherwise fixes it at that width so the view scrolls. FitFillColumn runs
 * again on resizes, on other columns' resizes and after column changes.
 */
#include "qt/report_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

#include "qt/report_model.h"

namespace konnexa {

namespace {

// Columns past the header's count are skipped. A positive width becomes a user-resizable section
// that is never narrower than its caption: a width of 40 with a caption hint of 70 gives 70.
void ApplyColumnWidth(QTableView& view, int column, const ReportColumn& definition) {
    QHeaderView& header = *view.horizontalHeader();
    if (column >= header.count()) {
        return;
    }
    if (definition.width > 0) {
        header.setSectionResizeMode(column, QHeaderView::Interactive);
        // Never narrower than the caption in the view's font.
        header.resizeSection(column, std::max(definition.width, header.sectionSizeHint(column)));
    }
    if (!definition.TakesRest()) {
        return;
    }
    if (column == header.count() - 1) {
        // The last column fills the room the others leave but keeps its own width when there is
        // none, so that long texts can still be scrolled to.
        header.setSectionResizeMode(column, QHeaderView::Interactive);
        header.setStretchLastSection(true);
    } else {
        // A column that takes the rest and is not last stretches, and the user cannot resize it.
        header.setSectionResizeMode(column, QHeaderView::Stretch);
    }
}

}  // namespace

void ReportTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // A single-selection view would make the next row current, and so selected; without a
    // current row the removal only takes the selection away.
    const QModelIndex current = currentIndex();
    // Only the current row matters here; removing other rows leaves the current index alone.
    if (current.isValid() && current.parent() == parent && current.row() >= start &&
        current.row() <= end) {
        selectionModel()->clearCurrentIndex();
    }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void ReportTableView::SetLeastFillWidth(int width) {
    // The connection is made when the least width turns positive from zero. Resizes of column 0
    // are skipped so that FitFillColumn's own resizeSection(0, ...) does not call it again.
    if (leastFillWidth_ == 0 && width > 0) {
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
            if (column != 0) {
                FitFillColumn();
            }
        });
    }
    leastFillWidth_ = width;
    FitFillColumn();
}

void ReportTableView::FitFillColumn() {
    QHeaderView& header = *horizontalHeader();
    // With fewer than two columns there is no column to leave room for.
    if (leastFillWidth_ <= 0 || header.count() < 2) {
        return;
    }
    int others = 0;
    for (int column = 1; column < header.count(); ++column) {
        if (!header.isSectionHidden(column)) {
            others += header.sectionSize(column);
        }
    }
    // Example: a viewport of 600 with 450 in other columns leaves 150. A least width of 100
    // stretches column 0. A least width of 200 fixes it at 200, and the view scrolls the extra 50.
    const int rest = viewport()->width() - others;
    if (rest >= leastFillWidth_) {
        header.setSectionResizeMode(0, QHeaderView::Stretch);
    } else {
        header.setSectionResizeMode(0, QHeaderView::Interactive);
        header.resizeSection(0, leastFillWidth_);
    }
}

void ReportTableView::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so the viewport already has its new width when FitFillColumn
    // reads it.
    QTableView::resizeEvent(event);
    FitFillColumn();
}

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
    // Fixed rows are the font's line height plus 4 pixels, so row heights are never measured from
    // cell contents.
    rows.setDefaultSectionSize(QFontMetrics(view.font()).height() + 4);

    QHeaderView& columns = *view.horizontalHeader();
    columns.setHighlightSections(false);
    columns.setSectionsMovable(false);
    columns.setStretchLastSection(false);
    columns.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const ReportList& list = model.List();
    // Only the list's own columns are set up here; extra columns keep the header's defaults.
    for (int column = 0; column < static_cast<int>(list.ColumnCount()); ++column) {
        ApplyColumnWidth(view, column, list.Column(column));
        view.setColumnHidden(column, list.Column(column).hidden);
    }
    QObject::connect(&model, &ReportModel::columnChanged, &view, [&view, &model](int column) {
        QHeaderView& header = *view.horizontalHeader();
        if (column >= header.count()) {
            return;
        }
        view.setColumnHidden(column, model.List().Column(column).hidden);
        // Only user-resizable columns with a list width are widened to their caption, and never
        // made narrower; stretching columns size themselves.
        if (header.sectionResizeMode(column) == QHeaderView::Interactive &&
            model.List().ColumnWidth(column) > 0) {
            header.resizeSection(
                column, std::max(header.sectionSize(column), header.sectionSizeHint(column)));
        }
        // The fill column is refit only when the view is a ReportTableView.
        if (auto* report = qobject_cast<ReportTableView*>(&view)) {
            report->FitFillColumn();
        }
    });
    QObject::connect(
        &model, &ReportModel::columnWidthChanged, &view, [&view, &model](int column, int width) {
            QHeaderView& header = *view.horizontalHeader();
            // Columns a view adds after the list's own do not make the list's last one fixed.
            const int lastOwn = static_cast<int>(model.List().ColumnCount()) - 1;
            // A column takes the rest if it stretches, or if the last section stretches and it is
            // the header's last column or the list's last own column.
            const bool takesTheRest = header.sectionResizeMode(column) == QHeaderView::Stretch ||
                                      (header.stretchLastSection() &&
                                       (column == header.count() - 1 || column == lastOwn));
            // A width of zero or less is ignored, and so is a column the header does not have.
            if (width > 0 && column < header.count() && !takesTheRest) {
                header.resizeSection(column, width);
            }
        });
}

}  // namespace konnexa
