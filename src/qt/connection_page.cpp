#include "qt/connection_page.h"

#include <QHeaderView>
#include <QLayout>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "monitor/connection_columns.h"
#include "monitor/connection_sort.h"
#include "qt/command_actions.h"
#include "qt/command_tool_button.h"
#include "qt/connection_extras.h"
#include "qt/page_parts.h"
#include "qt/report_model.h"
#include "qt/texts.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"

namespace konnexa {

ConnectionPage::ConnectionPage(QTabWidget& pages, MainShell& shell, PageLists& lists,
                               const CommandActions& commands, const QList<QIcon>& listImages)
    : shell_(shell), lists_(lists) {
    TabSheet1 = AddPage(pages, "TabSheet1", FromUtf8(kPageCaptions[PageConnections]));
    QWidget* page = TabSheet1;
    QVBoxLayout* layout = FillLayout(page);

    ToolBar1 = new QToolBar(page);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(kImageSize, kImageSize));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar's own layout leaves the small margin around the buttons.
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        ToolBar1->addAction(new CommandButtonAction(
            commands.Action(button.command), button.checkButton, FromUtf8(button.hint), ToolBar1));
    }
    // The buttons stand close together, so that all six fit the designed width.
    ToolBar1->layout()->setSpacing(0);
    layout->addWidget(ToolBar1);

    ListView = lists_.Create(page, "ListView", shell_.List(ShellList::Connections));
    ReportModel& model = Model();
    model.SetImages(listImages);
    model.SetHighlightImageIndex(4);
    // A long path keeps its program's name in sight, and the whole path is the cell's hint.
    ListView->setTextElideMode(Qt::ElideMiddle);
    ListView->setMouseTracking(true);
    model.SetHintColumn(kProcessColumn);
    // Before the selection is watched: the extras put their filter between view and model.
    extras_ = std::make_unique<ConnectionExtras>(*ListView, model, shell_);
    // The field leaves the window's shortcuts to the window.
    extras_->SetWindowShortcuts(
        [this](const KeyChord& chord) { return shell_.IsWindowShortcut(chord); });
    layout->addWidget(extras_->CreateFilterBar(page));
    // Also after the list changed its model for the grouped lines and back.
    extras_->SetSelectionHandler([this] { Guarded([this] { ListViewSelectItem(); }); });
    ListView->horizontalHeader()->setSectionsClickable(true);
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([this, column] { ListViewColumnClick(column); }); });
    layout->addWidget(ListView);
}

ConnectionPage::~ConnectionPage() = default;

ReportModel& ConnectionPage::Model() const {
    return lists_.ModelOf(ListView);
}

std::vector<int> ConnectionPage::ColumnWidths() const {
    std::vector<int> widths;
    const QHeaderView& header = *ListView->horizontalHeader();
    const auto columns = static_cast<int>(shell_.List(ShellList::Connections).ColumnCount());
    for (int column = 0; column < columns; ++column) {
        widths.push_back(header.sectionSize(column));
    }
    return widths;
}

void ConnectionPage::ShowView(const std::vector<int>& columnWidths) {
    // The page's own options, before the list's widths: traffic columns shown after the list's
    // own are not the list's.
    extras_->ShowView();
    QHeaderView& header = *ListView->horizontalHeader();
    for (std::size_t column = 0; column < columnWidths.size(); ++column) {
        header.resizeSection(static_cast<int>(column), columnWidths[column]);
    }
}

void ConnectionPage::StoreColumnWidths() {
    extras_->StoreColumnWidths();
}

std::optional<std::size_t> ConnectionPage::SelectedRow() {
    Model().Flush();  // the view's row numbers are the list's again
    extras_->SyncLines();
    const QModelIndexList selected = ListView->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // The view may show the list filtered.
    return extras_->ListRowOf(selected.first());
}

void ConnectionPage::ShowSortMarks() {
    ReportModel& model = Model();
    const SortMarks marks = shell_.ConnectionPage().Marks();
    for (int column = 0; column < model.columnCount(); ++column) {
        const auto index = static_cast<std::size_t>(column);
        model.SetHeaderImage(column, index < marks.headerImages.size() ? marks.headerImages[index]
                                                                       : ConnectionSort::kNoImage);
    }
    MarkSortedColumn(model, marks.shadedColumn);
}

void ConnectionPage::ListViewColumnClick(int column) {
    shell_.HeaderClicked(column);
}

void ConnectionPage::ListViewSelectItem() {
    // Also reached while the window is taken down, when the views let go of their models.
    if (shell_.Destroyed()) {
        return;
    }
    extras_->SyncLines();
    if (const std::optional<std::size_t> line = extras_->SelectedGroupLine()) {
        shell_.GroupLineSelected(*line);
        return;
    }
    shell_.SelectionChanged(SelectedRow());
}

void ConnectionPage::Guarded(const std::function<void()>& handler) {
    konnexa::Guarded(shell_.Cycle(), handler);
}

}  // namespace konnexa
