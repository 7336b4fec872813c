#include "qt/connection_extras.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include "monitor/connection_item_data.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "monitor/connection_traffic.h"
#include "qt/command_actions.h"
#include "qt/connection_filter_model.h"
#include "qt/report_model.h"

namespace konnexa {
namespace {

// Repaints while marks fade; fast enough to look smooth, slow enough to cost nothing.
constexpr int kFadeStepMilliseconds = 150;

std::int64_t Now(const ConnectionMonitor& monitor) {
    return monitor.clock ? monitor.clock() : SteadyMilliseconds();
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        return static_cast<int>(a + (b - a) * share + 0.5);
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

}  // namespace

ConnectionExtras::ConnectionExtras(QTableView& view, ReportModel& model, ConnectionMonitor& monitor,
                                   ConnectionSort& sort, QObject* parent)
    : QObject(parent), view_(view), model_(model), monitor_(monitor), sort_(sort) {
    filter_ = new ConnectionFilterModel(model_, this);
    filter_->setObjectName(QStringLiteral("ConnectionFilter"));
    view_.setModel(filter_);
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

    model_.SetRowTint([this](const ReportRow& row, bool shaded, const QVariant& background) {
        return Tint(row, shaded, background);
    });
    fadeTimer_ = new QTimer(this);
    fadeTimer_->setInterval(kFadeStepMilliseconds);
    connect(fadeTimer_, &QTimer::timeout, this, [this] { FadeStep(); });
}

ConnectionExtras::~ConnectionExtras() {
    model_.SetRowTint({});
}

QWidget* ConnectionExtras::CreateFilterBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("FilterBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* caption = new QLabel(QStringLiteral("&Filter:"), bar);
    filterField_ = new QLineEdit(bar);
    filterField_->setObjectName(QStringLiteral("edFilter"));
    filterField_->setClearButtonEnabled(true);
    filterField_->setPlaceholderText(QStringLiteral("Text in einer beliebigen Spalte"));
    filterField_->setStatusTip(
        QStringLiteral("Zeigt nur Zeilen, die den Text enthalten (Strg+F, Esc leert)"));
    filterField_->setText(filter_->FilterText());
    caption->setBuddy(filterField_);
    filterField_->installEventFilter(this);
    connect(filterField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter_->SetFilterText(text); });
    // Escape empties the filter from the list as well as from the field (eventFilter).
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    clear->setContext(Qt::WidgetWithChildrenShortcut);
    connect(clear, &QShortcut::activated, this, [this] { SetFilterText({}); });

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
    ShowRowCount();
    return bar;
}

void ConnectionExtras::FocusFilter() {
    if (filterField_ != nullptr && filterField_->isVisible()) {
        filterField_->setFocus(Qt::ShortcutFocusReason);
        filterField_->selectAll();
    }
}

void ConnectionExtras::AfterRefresh() {
    const RefreshFigures figures = monitor_.LastRefresh();
    if (changes_ != nullptr) {
        changes_->setText(figures.firstFill
                              ? QString()
                              : QStringLiteral("Letzte Aktualisierung: %1 neu, %2 weg, %3 geändert")
                                    .arg(figures.added)
                                    .arg(figures.removed)
                                    .arg(figures.stateChanges));
    }
    if (highlight_ && monitor_.ChangeMarksLive(Now(monitor_))) {
        model_.BackgroundsChanged();
        fadeTimer_->start();
    }
    if (traffic_) {
        model_.ExtraColumnsChanged();
    }
    ShowRowCount();
}

std::optional<std::size_t> ConnectionExtras::ListRowOf(const QModelIndex& viewIndex) const {
    const QModelIndex source = filter_->mapToSource(viewIndex);
    const ReportRow* row = source.isValid() ? model_.ShownRow(source.row()) : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    return model_.List().IndexOf(*row);
}

void ConnectionExtras::ApplySettings(const ConnectionViewSettings& settings) {
    for (std::size_t i = 0; i < settings.trafficColumnWidths.size() && i < 2; ++i) {
        if (settings.trafficColumnWidths[i] > 0) {
            trafficWidths_[i] = settings.trafficColumnWidths[i];
        }
    }
    SetHighlightChanges(settings.highlightChanges);
    SetTrafficShown(settings.showTraffic);
    // Columns shown already, as the command's check came first, take the stored widths too.
    if (traffic_) {
        const int own = static_cast<int>(model_.List().ColumnCount());
        for (int i = 0; i < 2; ++i) {
            view_.horizontalHeader()->resizeSection(own + i, trafficWidths_[i]);
        }
    }
    SetFilterText(QString::fromStdString(settings.filterText));
}

ConnectionViewSettings ConnectionExtras::CurrentSettings() const {
    ConnectionViewSettings settings;
    settings.highlightChanges = highlight_;
    settings.filterText = FilterText().toStdString();
    settings.showTraffic = traffic_;
    const int own = static_cast<int>(model_.List().ColumnCount());
    for (int i = 0; i < 2; ++i) {
        settings.trafficColumnWidths.push_back(
            traffic_ ? view_.horizontalHeader()->sectionSize(own + i) : trafficWidths_[i]);
    }
    return settings;
}

bool ConnectionExtras::HighlightChanges() const {
    return highlight_;
}

void ConnectionExtras::SetHighlightChanges(bool on) {
    if (highlight_ == on) {
        return;
    }
    highlight_ = on;
    if (!on) {
        fadeTimer_->stop();
    }
    model_.BackgroundsChanged();
}

bool ConnectionExtras::TrafficShown() const {
    return traffic_;
}

void ConnectionExtras::SetTrafficShown(bool shown) {
    if (traffic_ == shown) {
        return;
    }
    const int own = static_cast<int>(model_.List().ColumnCount());
    QHeaderView& header = *view_.horizontalHeader();
    if (!shown) {
        for (int i = 0; i < 2 && own + i < header.count(); ++i) {
            trafficWidths_[i] = header.sectionSize(own + i);
        }
    }
    traffic_ = shown;
    if (shown) {
        std::vector<ReportModel::ExtraColumn> columns;
        for (int i = 0; i < kTrafficColumnCount; ++i) {
            const auto column = static_cast<TrafficColumn>(i);
            columns.push_back(
                {QString::fromUtf8(kTrafficColumnCaptions[i].data(),
                                   static_cast<qsizetype>(kTrafficColumnCaptions[i].size())),
                 true, [column](const ReportRow& row) { return TrafficText(row, column); }});
        }
        model_.SetExtraColumns(std::move(columns));
        sort_.SetExtraColumns(
            kTrafficColumnCount, [](ReportList& list, int extra, bool descending) {
                SortByTraffic(list, static_cast<TrafficColumn>(extra), descending);
            });
        // Before the process column, whose long paths would push them out of sight.
        const int lastOwn = own - 1;
        for (int i = 0; i < 2; ++i) {
            header.setSectionResizeMode(own + i, QHeaderView::Interactive);
            header.resizeSection(own + i, trafficWidths_[i]);
            header.moveSection(header.visualIndex(own + i), header.visualIndex(lastOwn));
        }
        // The list's last column filled the view; it gives the room back to its own width.
        const int ownWidth = model_.List().ColumnWidth(lastOwn);
        if (ownWidth > 0 && header.sectionSize(lastOwn) > ownWidth) {
            header.resizeSection(lastOwn, ownWidth);
        }
    } else {
        sort_.SetExtraColumns(0, {});
        model_.SetExtraColumns({});
    }
    ShowSortMarks();
}

QString ConnectionExtras::FilterText() const {
    return filter_->FilterText();
}

void ConnectionExtras::SetFilterText(const QString& text) {
    if (filterField_ != nullptr && filterField_->text() != text) {
        filterField_->setText(text);  // comes back here through textChanged
        return;
    }
    filter_->SetFilterText(text);
}

bool ConnectionExtras::eventFilter(QObject* watched, QEvent* event) {
    if (watched != filterField_) {
        return QObject::eventFilter(watched, event);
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
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        SetFilterText({});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QVariant ConnectionExtras::Tint(const ReportRow& row, bool shaded,
                                const QVariant& background) const {
    if (!highlight_) {
        return background;
    }
    const ConnectionItemData* record = ConnectionDataOf(row);
    if (record == nullptr) {
        return background;
    }
    const ChangeMark mark = record->MarkAt(Now(monitor_));
    if (mark.kind == ChangeKind::None) {
        return background;
    }
    QColor colour = mark.kind == ChangeKind::New ? NewRowColour() : ChangedRowColour();
    // The sort column stays recognisable: its shade darkens the mark as it darkens the rows.
    if (shaded) {
        colour = colour.darker(108);
    }
    const QColor base =
        background.isValid() ? background.value<QColor>() : view_.palette().color(QPalette::Base);
    return Mix(base, colour, mark.strength);
}

void ConnectionExtras::FadeStep() {
    model_.BackgroundsChanged();
    if (!highlight_ || !monitor_.ChangeMarksLive(Now(monitor_))) {
        fadeTimer_->stop();  // the repaint above drew the rows without their marks
    }
}

void ConnectionExtras::ShowRowCount() {
    if (rowCount_ == nullptr) {
        return;
    }
    rowCount_->setText(
        QStringLiteral("%1 von %2 Zeilen").arg(filter_->rowCount()).arg(model_.rowCount()));
}

void ConnectionExtras::ShowSortMarks() {
    for (int column = 0; column < model_.columnCount(); ++column) {
        model_.SetHeaderImage(column, sort_.HeaderImage(column));
    }
    MarkSortedColumn(model_, sort_.ShadedColumn());
}

}  // namespace konnexa
