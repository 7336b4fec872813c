/*
 * Builds the page as a vertical splitter: the programs' table on top, and below it the hints and
 * the two charts side by side. The table is a ReportTableView over model_, which observes list_.
 * ShowRows copies the shell's rows into list_ cell by cell, and programs_ keeps each row's program
 * key, so a selected row can be told to the shell by key. A click on a header or a change of
 * selection goes through Guarded to the shell. showing_ marks the time the page itself moves the
 * selection, so RowSelected ignores those moves instead of telling them back.
 */
#include "qt/usage_page_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "monitor/connection_sort.h"
#include "qt/page_parts.h"
#include "qt/report_view.h"
#include "qt/texts.h"
#include "qt/usage_chart_widget.h"
#include "shell/main_shell.h"
#include "shell/usage_page.h"
#include "shell/window_layout.h"

namespace konnexa {
namespace {

// The table's designed share of the page; the charts below take the rest.
constexpr int kUsageTableHeight = 180;
constexpr int kUsageChartsHeight = 300;

}  // namespace

UsagePageView::UsagePageView(QTabWidget& pages, MainShell& shell, const QList<QIcon>& listImages)
    : shell_(shell), list_(UsagePage::Columns()), model_(list_) {
    TabSheetUsage = AddPage(pages, "TabSheetUsage", FromUtf8(kPageCaptions[PageUsage]));
    auto* tableAndCharts = new QSplitter(Qt::Vertical, TabSheetUsage);
    tableAndCharts->setObjectName(QStringLiteral("UsageTableAndCharts"));
    FillLayout(TabSheetUsage)->addWidget(tableAndCharts);

    auto* view = new ReportTableView(tableAndCharts);
    view->setObjectName(QStringLiteral("lvUsage"));
    lvUsage = view;
    model_.SetImages(listImages);
    ConfigureReportView(*view, model_);
    // A long path keeps its program's name in sight, and the whole path is the cell's hint.
    view->setTextElideMode(Qt::ElideMiddle);
    model_.SetHintColumn(0);
    view->setMouseTracking(true);
    view->horizontalHeader()->setSectionsClickable(true);
    // Both handlers run inside Guarded with the shell's Cycle, as every entry from the page into
    // the shell does here.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([this, column] { HeaderClick(column); }); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Guarded([this] { RowSelected(); }); });

    auto* lower = new QWidget(tableAndCharts);
    lower->setObjectName(QStringLiteral("UsageLower"));
    auto* column = new QVBoxLayout(lower);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    UsageHints = new QLabel(lower);
    UsageHints->setObjectName(QStringLiteral("UsageHints"));
    UsageHints->setWordWrap(true);
    column->addWidget(UsageHints);
    auto* charts = new QHBoxLayout();
    // The charts' callbacks capture the shell's page model by reference and read its current
    // charts at each paint, so the model must outlive the charts.
    const UsagePage& model = shell_.UsagePageModel();
    HoursChart = new UsageChartWidget(
        [&model]() -> const UsageChart& { return model.HoursChart(); }, "UsageHoursChart", lower);
    DaysChart = new UsageChartWidget([&model]() -> const UsageChart& { return model.DaysChart(); },
                                     "UsageDaysChart", lower);
    // A day has 24 bars, a month up to 31: the bars stand about equally wide.
    charts->addWidget(HoursChart, 24);
    charts->addWidget(DaysChart, 31);
    column->addLayout(charts, 1);

    tableAndCharts->addWidget(view);
    tableAndCharts->addWidget(lower);
    // The table takes any height gained when the window grows, while the lower part keeps its own;
    // neither part can be collapsed to nothing.
    tableAndCharts->setStretchFactor(0, 1);
    tableAndCharts->setStretchFactor(1, 0);
    tableAndCharts->setChildrenCollapsible(false);
    tableAndCharts->setSizes({kUsageTableHeight, kUsageChartsHeight});
    // Fills the page from the model before it is first shown.
    Changed();
}

UsagePageView::~UsagePageView() {
    // The view outlives the page's model: it lets go of it first, without telling the shell.
    showing_ = true;
    // Taking the model away clears the selection, which reaches RowSelected; showing_, set above,
    // makes it return at once.
    lvUsage->setModel(nullptr);
}

void UsagePageView::Changed() {
    // showing_ spans only the three steps that can move the selection; hints and charts cannot
    // reach RowSelected.
    showing_ = true;
    ShowRows();
    ShowSortMarks();
    ShowChosenProgram();
    showing_ = false;
    QStringList hints;
    for (const std::string& hint : shell_.UsagePageModel().Hints()) {
        hints << FromUtf8(hint);
    }
    UsageHints->setText(hints.join(QLatin1Char('\n')));
    // The charts read the model themselves when they paint, so update only asks for a repaint.
    HoursChart->update();
    DaysChart->update();
}

void UsagePageView::ShowRows() {
    const std::vector<UsagePageRow>& rows = shell_.UsagePageModel().Rows();
    // Rows are reused by position: those present are overwritten, missing ones appended and
    // surplus ones deleted from the end, all between BeginUpdate and EndUpdate, with model_.Flush
    // after.
    list_.BeginUpdate();
    programs_.clear();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const UsagePageRow& row = rows[index];
        programs_.push_back(row.program);
        if (index >= list_.Count()) {
            list_.Append();
        }
        // Only what changed, so that the view repaints no more than that.
        for (int cell = 0; cell < static_cast<int>(row.cells.size()); ++cell) {
            const std::string& text = row.cells[static_cast<std::size_t>(cell)];
            if (list_.Text(index, cell) == text) {
                continue;
            }
            // Cell 0 is the row's caption; cell n from 1 on is sub-item n − 1.
            if (cell == 0) {
                list_.SetCaption(index, text);
            } else {
                list_.SetSubItem(index, cell - 1, text);
            }
        }
    }
    // Deleting from the end keeps the indexes of the rows that stay unchanged.
    while (list_.Count() > rows.size()) {
        list_.Delete(list_.Count() - 1);
    }
    list_.EndUpdate();
    model_.Flush();
}

void UsagePageView::ShowSortMarks() {
    const UsagePage& page = shell_.UsagePageModel();
    // Every column but the sorted one gets the no-sort image; the sorted one shows the shell's
    // direction.
    const int sorted = static_cast<int>(page.SortColumn());
    for (int column = 0; column < kUsageColumnCount; ++column) {
        model_.SetHeaderImage(column, column != sorted        ? ConnectionSort::kNoImage
                                      : page.SortDescending() ? ConnectionSort::kDescendingImage
                                                              : ConnectionSort::kAscendingImage);
    }
    MarkSortedColumn(model_, sorted);
}

void UsagePageView::ShowChosenProgram() {
    const std::optional<std::string>& chosen = shell_.UsagePageModel().ChosenProgram();
    QItemSelectionModel& selection = *lvUsage->selectionModel();
    // The row is found by the program's key, not by a kept index, since the rows may be in another
    // order now. No chosen program, or one no longer listed, clears the selection.
    const auto found =
        chosen ? std::find(programs_.begin(), programs_.end(), *chosen) : programs_.end();
    if (found == programs_.end()) {
        selection.clear();
        return;
    }
    const QModelIndex row = model_.index(static_cast<int>(found - programs_.begin()), 0);
    // ClearAndSelect with Rows selects the whole row and makes it current, as a click on it would.
    selection.setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void UsagePageView::HeaderClick(int column) {
    // A column outside the usage columns is ignored.
    if (column >= 0 && column < kUsageColumnCount) {
        shell_.UsageHeaderClicked(static_cast<UsageColumn>(column));
    }
}

void UsagePageView::RowSelected() {
    // Also reached while the window is taken down, when the view lets go of its model.
    if (showing_ || shell_.Destroyed()) {
        return;
    }
    // Only the first selected row counts; no selection, or a row beyond programs_, means no
    // program.
    const QModelIndexList selected = lvUsage->selectionModel()->selectedRows();
    std::optional<std::string> program;
    if (!selected.isEmpty()) {
        const auto row = static_cast<std::size_t>(selected.first().row());
        if (row < programs_.size()) {
            program = programs_[row];
        }
    }
    // The shell hears only of a real change, so choosing the already chosen row starts no further
    // round.
    if (program != shell_.UsagePageModel().ChosenProgram()) {
        shell_.UsageProgramChosen(std::move(program));
    }
}

void UsagePageView::Guarded(const std::function<void()>& handler) {
    konnexa::Guarded(shell_.Cycle(), handler);
}

}  // namespace konnexa
