// The connection page grouped by process in the Qt window: the shell's lines in place of the
// filtered rows, each group's text across its line, and the keys and clicks on a line handed
// to the shell, which decides what they open, close or select.
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include "monitor/connection_columns.h"
#include "qt/connection_extras.h"
#include "qt/connection_filter_model.h"
#include "qt/grouped_lines_model.h"
#include "qt/report_model.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "texts/connection_page.h"

namespace konnexa {

void ConnectionExtras::SetSelectionHandler(std::function<void()> handler) {
    selectionHandler_ = std::move(handler);
    if (view_.selectionModel() != nullptr) {
        connect(view_.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (selectionHandler_) {
                selectionHandler_();
            }
        });
    }
}

void ConnectionExtras::ShowModel(QAbstractItemModel& model) {
    // The list makes a selection model for its new model and leaves the old one to its owner;
    // it goes at once, as it would outlive the model it watches.
    QItemSelectionModel* previous = view_.selectionModel();
    view_.setModel(&model);
    if (previous != nullptr && previous != view_.selectionModel() && previous->parent() == &view_) {
        delete previous;
    }
    SetSelectionHandler(std::move(selectionHandler_));
}

void ConnectionExtras::GroupingChanged() {
    const bool grouped = Page().Grouped();
    if (grouped == showingGroups_) {
        return;
    }
    model_.Flush();
    // What was selected, to be selected again in the other view: a row by itself, a group's
    // line by the group's first row.
    const QModelIndexList selected = view_.selectionModel() != nullptr
                                         ? view_.selectionModel()->selectedRows()
                                         : QModelIndexList();
    std::optional<std::size_t> row;
    LineIdentity identity;
    if (!selected.isEmpty()) {
        if (showingGroups_) {
            identity = grouped_->IdentityOf(selected.first().row());
        } else if (const std::optional<std::size_t> listRow = ListRowOf(selected.first())) {
            identity = {&model_.List().Row(*listRow),
                        std::string(model_.List().Text(*listRow, kProcessColumn))};
        }
    }
    showingGroups_ = grouped;
    grouped_->SetActive(grouped);
    if (grouped) {
        grouped_->Rebuild();
        ShowModel(*grouped_);
        view_.installEventFilter(this);
        view_.viewport()->installEventFilter(this);
        SpanGroupLines();
        if (const std::optional<int> line = grouped_->LineOf(identity)) {
            SelectLine(*line);
        }
    } else {
        view_.clearSpans();
        spannedLines_.clear();
        view_.removeEventFilter(this);
        view_.viewport()->removeEventFilter(this);
        filter_->Refilter();
        ShowModel(*filter_);
        if (identity.row != nullptr) {
            const std::size_t index = model_.List().IndexOf(*identity.row);
            if (index < model_.List().Count()) {
                const QModelIndex shown =
                    filter_->mapFromSource(model_.index(static_cast<int>(index), 0));
                if (shown.isValid()) {
                    view_.selectionModel()->setCurrentIndex(
                        shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
            }
        }
    }
    ShowRowCount();
    if (selectionHandler_) {
        selectionHandler_();
    }
}

void ConnectionExtras::SyncLines() {
    if (showingGroups_ && grouped_->RebuildPending()) {
        grouped_->Rebuild();
    }
}

std::optional<std::size_t> ConnectionExtras::SelectedGroupLine() const {
    if (!showingGroups_ || view_.selectionModel() == nullptr) {
        return std::nullopt;
    }
    const QModelIndexList selected = view_.selectionModel()->selectedRows();
    if (selected.isEmpty() || !grouped_->IsGroupLine(selected.first().row())) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(selected.first().row());
}

void ConnectionExtras::SpanGroupLines() {
    if (!spannedLines_.empty()) {
        view_.clearSpans();
        spannedLines_.clear();
    }
    if (!showingGroups_) {
        return;
    }
    const int columns = grouped_->columnCount();
    for (int line = 0; line < grouped_->rowCount(); ++line) {
        if (grouped_->IsGroupLine(line)) {
            view_.setSpan(line, 0, 1, columns);
            spannedLines_.push_back(line);
        }
    }
}

void ConnectionExtras::SelectLine(int line) {
    if (line < 0 || line >= grouped_->rowCount()) {
        return;
    }
    const QModelIndex index = grouped_->index(line, 0);
    view_.selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_.scrollTo(index);
}

void ConnectionExtras::ActOnLine(int line, LineAction action) {
    SyncLines();  // the line the person sees is the line the shell has
    if (line < 0) {
        return;
    }
    const LineActionResult result =
        shell_.ConnectionLineAction(static_cast<std::size_t>(line), action);
    if (result.linesChanged) {
        grouped_->Rebuild(false);
    }
    if (result.select) {
        SelectLine(static_cast<int>(*result.select));
    }
    // The group's line shows its marker anew, also where the status bar shows the line.
    if (result.linesChanged && selectionHandler_) {
        selectionHandler_();
    }
}

bool ConnectionExtras::GroupedKey(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    std::optional<LineAction> action;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            action = LineAction::Enter;
            break;
        case Qt::Key_Right:
            action = LineAction::Right;
            break;
        case Qt::Key_Left:
            action = LineAction::Left;
            break;
        case Qt::Key_Plus:
            action = LineAction::Plus;
            break;
        case Qt::Key_Minus:
            action = LineAction::Minus;
            break;
        default:
            return false;
    }
    ActOnLine(view_.currentIndex().isValid() ? view_.currentIndex().row() : -1, *action);
    // The list's own moving between columns has no meaning on whole-row lines.
    return true;
}

bool ConnectionExtras::GroupedClick(const QMouseEvent& click, bool doubleClick) {
    if (click.button() != Qt::LeftButton) {
        return false;
    }
    const QModelIndex index = view_.indexAt(click.position().toPoint());
    if (!index.isValid()) {
        return false;
    }
    // The marker and the blank after it, with the cell's margin.
    const QFontMetrics metrics(view_.font());
    const int markerWidth =
        metrics.horizontalAdvance(
            QString::fromUtf8(texts::kClosedGroupMarker.data(),
                              static_cast<qsizetype>(texts::kClosedGroupMarker.size())) +
            QLatin1Char(' ')) +
        8;
    const bool onMarker = grouped_->IsGroupLine(index.row()) &&
                          click.position().x() - view_.visualRect(index).left() < markerWidth;
    if (onMarker) {
        // Each click on the marker is one; a double click is two, not a third.
        SelectLine(index.row());
        ActOnLine(index.row(), LineAction::MarkerClicked);
        return true;
    }
    if (doubleClick) {
        ActOnLine(index.row(), LineAction::DoubleClicked);
        return true;
    }
    return false;
}

}  // namespace konnexa
