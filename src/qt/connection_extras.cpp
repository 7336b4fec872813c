/*
 * Sits between the connection page's table view, the report model and the shell. It places a
 * filter model under the view, or the grouped-lines model while grouping is shown, builds the
 * filter bar, and keeps the row count label in step through model signals. What is shown belongs
 * to the shell, which calls the methods here after it changes filter text, columns, backgrounds,
 * marks or grouping. In return, the field's edits, focus changes, Escape and the fade timer's
 * ticks go back to the shell. The cell background callback installed on the model captures this
 * object and is cleared again in the destructor.
 */
#include "qt/connection_extras.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include "qt/command_actions.h"
#include "qt/connection_filter_model.h"
#include "qt/grouped_lines_model.h"
#include "qt/report_model.h"
#include "qt/texts.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "texts/connection_page.h"

namespace konnexa {
namespace {

// Drops the alpha channel; a QColor's int components are in 0 to 255, so the cast to uint8_t keeps
// each value.
RgbColour RgbOf(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

}  // namespace

ConnectionExtras::ConnectionExtras(QTableView& view, ReportModel& model, MainShell& shell,
                                   QObject* parent)
    : QObject(parent), view_(view), model_(model), shell_(shell) {
    // From here the view shows the filter rather than model_ itself, until GroupingChanged swaps
    // in the lines model.
    filter_ = new ConnectionFilterModel(model_, shell_.ConnectionPage(), this);
    filter_->setObjectName(QStringLiteral("ConnectionFilter"));
    view_.setModel(filter_);
    // The lines model is built at once but becomes the view's model only when GroupingChanged
    // switches to the grouped page.
    grouped_ = new GroupedLinesModel(model_, shell_.ConnectionPage(), this);
    grouped_->setObjectName(QStringLiteral("ConnectionLines"));
    // After a rebuild the group lines may sit at other rows, so the spans are set again and the
    // count is shown anew.
    connect(grouped_, &GroupedLinesModel::linesRebuilt, this, [this] {
        SpanGroupLines();
        ShowRowCount();
    });
    // A change in the lines model's column count changes how wide each group line's span must be.
    for (const auto signal :
         {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
        connect(grouped_, signal, this, [this] { SpanGroupLines(); });
    }
    // Both counts of "n von m Zeilen". The filter tells of a removed row before the list has
    // lost it, and rows that come or go behind the filter change m alone.
    for (const QAbstractItemModel* counted :
         {static_cast<QAbstractItemModel*>(filter_), static_cast<QAbstractItemModel*>(&model_)}) {
        for (const auto signal :
             {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            connect(counted, signal, this, [this] { ShowRowCount(); });
        }
        connect(counted, &QAbstractItemModel::layoutChanged, this, [this] { ShowRowCount(); });
        connect(counted, &QAbstractItemModel::modelReset, this, [this] { ShowRowCount(); });
    }

    // The page picks a colour from the row, the column and the view's base colour; no colour gives
    // an empty QVariant, which leaves the cell's default background.
    model_.SetCellBackground([this](const ReportRow& row, int column) -> QVariant {
        const std::optional<RgbColour> colour =
            Page().CellBackground(row, column, RgbOf(view_.palette().color(QPalette::Base)));
        if (!colour) {
            return {};
        }
        return QColor(colour->red, colour->green, colour->blue);
    });
    fadeTimer_ = new QTimer(this);
    // The shell starts and stops the timer through StartFadeTimer and StopFadeTimer; each tick is
    // handed straight to it.
    connect(fadeTimer_, &QTimer::timeout, this, [this] { shell_.FadeTimerFired(); });
}

ConnectionExtras::~ConnectionExtras() {
    // The callback captures this, so it is cleared before the object goes, while the model may
    // still ask for backgrounds.
    model_.SetCellBackground({});
}

ConnectionView& ConnectionExtras::Page() const {
    return shell_.ConnectionPage();
}

QWidget* ConnectionExtras::CreateFilterBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("FilterBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* caption = new QLabel(FromUtf8(std::string(texts::kFilterFieldCaption)), bar);
    filterField_ = new QLineEdit(bar);
    filterField_->setObjectName(QStringLiteral("edFilter"));
    filterField_->setClearButtonEnabled(true);
    filterField_->setPlaceholderText(FromUtf8(std::string(texts::kFilterPlaceholder)));
    filterField_->setStatusTip(FromUtf8(FilterFieldHint()));
    filterField_->setText(FromUtf8(Page().FilterText()));
    caption->setBuddy(filterField_);
    // The filter sees the field's focus changes and keys, which eventFilter reports to the shell.
    filterField_->installEventFilter(this);
    // FilterChanged sets the field only when its text differs, so a shell that answers this edit
    // by calling FilterChanged does not set the field again.
    connect(filterField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { shell_.FilterEdited(text.toStdString()); });
    // Escape empties the filter from the list as well as from the field (eventFilter).
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    clear->setContext(Qt::WidgetWithChildrenShortcut);
    connect(clear, &QShortcut::activated, this, [this] { shell_.FilterEdited({}); });

    rowCount_ = new QLabel(bar);
    rowCount_->setObjectName(QStringLiteral("lblRowCount"));
    changes_ = new QLabel(bar);
    changes_->setObjectName(QStringLiteral("lblChanges"));
    layout->addWidget(caption);
    layout->addWidget(filterField_, 1);
    layout->addSpacing(12);
    layout->addWidget(rowCount_);
    layout->addSpacing(12);
    layout->addWidget(changes_);
    // Fills the count label at once, since no model signal may arrive before the first refresh.
    ShowRowCount();
    return bar;
}

void ConnectionExtras::FocusFilter() {
    if (filterField_ != nullptr && filterField_->isVisible()) {
        filterField_->setFocus(Qt::ShortcutFocusReason);
        filterField_->selectAll();
    }
}

void ConnectionExtras::ShowView() {
    // Columns come before the filter, so the filter runs over the model with its final columns.
    ColumnsChanged();
    FilterChanged();
    BackgroundsChanged();
    if (Page().Grouped() != showingGroups_) {
        GroupingChanged();
    }
}

void ConnectionExtras::AfterRefresh() {
    // The labels are null until CreateFilterBar has run; the same guard is in ShowRowCount.
    if (changes_ != nullptr) {
        changes_->setText(FromUtf8(Page().ChangesText()));
    }
    // Traffic cells change with every refresh, so the model is told about it only while extra
    // columns are shown.
    if (ShownExtraColumns() > 0) {
        model_.ExtraColumnsChanged();
    }
    if (showingGroups_) {
        grouped_->Rebuild();
    }
    ShowRowCount();
}

void ConnectionExtras::FilterChanged() {
    const QString text = FromUtf8(Page().FilterText());
    if (filterField_ != nullptr && filterField_->text() != text) {
        filterField_->setText(text);
    }
    // While grouped, the filter applies through a rebuild of the lines; otherwise the filter model
    // filters again.
    if (showingGroups_) {
        grouped_->Rebuild();
    } else {
        filter_->Refilter();
    }
    ShowRowCount();
}

int ConnectionExtras::ShownExtraColumns() const {
    return model_.ExtraColumnCount();
}

void ConnectionExtras::ColumnsChanged() {
    const std::vector<ExtraColumnLayout> columns = Page().ExtraColumns();
    // Only the number of columns is compared, so wanting 2 while 2 are shown changes nothing.
    if (static_cast<int>(columns.size()) == ShownExtraColumns()) {
        return;
    }
    // The widths are taken from the header before the columns are replaced, so the page keeps what
    // the person set.
    StoreColumnWidths();
    const int own = static_cast<int>(model_.List().ColumnCount());
    QHeaderView& header = *view_.horizontalHeader();
    if (columns.empty()) {
        model_.SetExtraColumns({});
        return;
    }
    std::vector<ReportModel::ExtraColumn> extras;
    for (int extra = 0; extra < static_cast<int>(columns.size()); ++extra) {
        const ExtraColumnLayout& column = columns[static_cast<std::size_t>(extra)];
        extras.push_back(
            {FromUtf8(column.caption), column.alignRight,
             [this, extra](const ReportRow& row) { return Page().ExtraCellText(row, extra); }});
    }
    model_.SetExtraColumns(std::move(extras));
    // Before the process column, whose long paths would push them out of sight.
    const int lastOwn = own - 1;
    for (int extra = 0; extra < static_cast<int>(columns.size()); ++extra) {
        // For example, with 6 own columns and 2 extras: extra 6 moves to visual place 5, and then
        // extra 7 moves to 5's new place 6. The visual order becomes 0 to 4, then 6, 7, 5.
        header.setSectionResizeMode(own + extra, QHeaderView::Interactive);
        header.resizeSection(own + extra, columns[static_cast<std::size_t>(extra)].width);
        header.moveSection(header.visualIndex(own + extra), header.visualIndex(lastOwn));
    }
    // The list's last column filled the view; it gives the room back to its own width.
    const int ownWidth = model_.List().ColumnWidth(lastOwn);
    // The section is shrunk only when the list names a positive width and the section has grown
    // past it.
    if (ownWidth > 0 && header.sectionSize(lastOwn) > ownWidth) {
        header.resizeSection(lastOwn, ownWidth);
    }
}

void ConnectionExtras::BackgroundsChanged() {
    model_.BackgroundsChanged();
}

void ConnectionExtras::MarksChanged() {
    // Drawn again on the screen alone: a change signal over every row would send each one
    // through the filter again, at every refresh and at every step of the fade.
    QWidget& viewport = *view_.viewport();
    const int first = view_.rowAt(0);
    // rowAt gives -1 when no row lies under the viewport's top edge, for example in an empty list,
    // so there is nothing to draw.
    if (first < 0) {
        return;
    }
    const int bottom = view_.rowAt(viewport.height() - 1);
    // A bottom of -1 means the rows end above the viewport's lower edge, so the filter's last row
    // closes the range.
    const int last = bottom >= 0 ? bottom : filter_->rowCount() - 1;
    const ConnectionView& page = Page();
    for (int row = first; row <= last; ++row) {
        const QModelIndex source = filter_->mapToSource(filter_->index(row, 0));
        const ReportRow* shown = source.isValid() ? model_.ShownRow(source.row()) : nullptr;
        // Only the strip of the one row is repainted, and only for rows whose mark differs from
        // the one last drawn.
        if (shown != nullptr && page.MarkChangedSinceDrawn(*shown)) {
            viewport.update(0, view_.rowViewportPosition(row), viewport.width(),
                            view_.rowHeight(row));
        }
    }
}

void ConnectionExtras::StartFadeTimer(int milliseconds) {
    fadeTimer_->start(milliseconds);
}

void ConnectionExtras::StopFadeTimer() {
    fadeTimer_->stop();
}

void ConnectionExtras::StoreColumnWidths() {
    const int own = static_cast<int>(model_.List().ColumnCount());
    const QHeaderView& header = *view_.horizontalHeader();
    // The header's section count also bounds the loop, so a section the header does not have is
    // never read.
    for (int extra = 0; extra < ShownExtraColumns() && own + extra < header.count(); ++extra) {
        Page().SetExtraColumnWidth(extra, header.sectionSize(own + extra));
    }
}

std::optional<std::size_t> ConnectionExtras::ListRowOf(const QModelIndex& viewIndex) const {
    if (showingGroups_) {
        // On the grouped page the lines model maps the line to a list row.
        return grouped_->ListRowOf(viewIndex.row());
    }
    const QModelIndex source = filter_->mapToSource(viewIndex);
    const ReportRow* row = source.isValid() ? model_.ShownRow(source.row()) : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    // The row is looked up in the list by identity, since the model's shown row index need not
    // equal the list's index.
    return model_.List().IndexOf(*row);
}

bool ConnectionExtras::eventFilter(QObject* watched, QEvent* event) {
    // While grouped, keys on the list and clicks on its viewport go to the shell first; the base
    // handling runs only when the shell did not take them.
    if (showingGroups_ && watched == &view_ && event->type() == QEvent::KeyPress) {
        return GroupedKey(*static_cast<const QKeyEvent*>(event)) ||
               QObject::eventFilter(watched, event);
    }
    if (showingGroups_ && watched == view_.viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        return GroupedClick(*static_cast<const QMouseEvent*>(event),
                            event->type() == QEvent::MouseButtonDblClick) ||
               QObject::eventFilter(watched, event);
    }
    if (watched != filterField_) {
        return QObject::eventFilter(watched, event);
    }
    // Focus changes are reported to the shell but never consumed, so the field still gets them.
    if (event->type() == QEvent::FocusIn) {
        shell_.FilterFieldEntered();
    } else if (event->type() == QEvent::FocusOut) {
        shell_.FilterFieldLeft();
    }
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (isWindowShortcut_ && isWindowShortcut_(KeyChordOf(key->key(), key->modifiers()))) {
        // Not taken by the field (the override stays unaccepted), so the window's command runs;
        // a key of a disabled command that comes back as a key press does nothing.
        return true;
    }
    // A key press of Escape empties the shell's filter and is consumed, so the field does not
    // handle it itself.
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        shell_.FilterEdited({});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ConnectionExtras::ShowRowCount() {
    if (rowCount_ == nullptr) {
        return;
    }
    // The filter's rows count as shown and the model's rows as all, so 12 passing out of 40 gives
    // the page 12 and 40.
    rowCount_->setText(FromUtf8(Page().ShownRowsText(static_cast<std::size_t>(filter_->rowCount()),
                                                     static_cast<std::size_t>(model_.rowCount()))));
}

}  // namespace konnexa
