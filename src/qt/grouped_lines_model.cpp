/*
 * Presents the connection view's grouped lines as a flat table: group lines carry a summary text,
 * and the other lines each stand for one row of the report model. Rebuild copies the lines, the
 * row pointers and the group texts from the view. Data for a row line is read live from the source
 * model, after checking that the row still sits at that number. While active, source changes
 * schedule one rebuild through a zero-interval single-shot timer, so a burst of signals in one
 * step rebuilds once. Column and header changes pass straight through.
 */
#include "qt/grouped_lines_model.h"

#include <QColor>
#include <QTimer>

#include <algorithm>

#include "qt/report_model.h"
#include "shell/connection_view.h"

namespace konnexa {

GroupedLinesModel::GroupedLinesModel(ReportModel& source, ConnectionView& page, QObject* parent)
    : QAbstractTableModel(parent), source_(source), page_(page) {
    rebuildTimer_ = new QTimer(this);
    rebuildTimer_->setSingleShot(true);
    rebuildTimer_->setInterval(0);
    connect(rebuildTimer_, &QTimer::timeout, this, [this] {
        // A direct Rebuild, or SetActive(false), clears the flag, so a timeout that arrives later
        // does nothing.
        if (rebuildPending_) {
            Rebuild();
        }
    });
    // A change of the list's rows, order or texts may move rows between groups or change a
    // group's counts: the lines are built once the changes of a step are all told.
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(&source_, signal, this, [this] { ScheduleRebuild(); });
    }
    connect(&source_, &QAbstractItemModel::layoutChanged, this, [this] { ScheduleRebuild(); });
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] { ScheduleRebuild(); });
    connect(&source_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // While inactive, the lines are not kept up to date and nothing is re-emitted.
                if (!active_) {
                    return;  // the flat list shows the list model itself
                }
                // Backgrounds (the marks' fade) and the traffic cells change no line: they are
                // drawn anew in place.
                const bool inPlace =
                    !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
                        return role == Qt::BackgroundRole || role == Qt::DisplayRole ||
                               role == Qt::DecorationRole;
                    });
                if (!inPlace) {
                    ScheduleRebuild();
                }
                if (!lines_.empty()) {
                    // The change is re-announced for every line, because the lines do not map the
                    // source's changed range onto one range here.
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
                }
            });
    // The extra columns come and go in the list model; the lines show the same columns.
    connect(
        &source_, &QAbstractItemModel::columnsAboutToBeInserted, this,
        [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
    connect(&source_, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(
        &source_, &QAbstractItemModel::columnsAboutToBeRemoved, this,
        [this](const QModelIndex&, int first, int last) { beginRemoveColumns({}, first, last); });
    connect(&source_, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
    connect(&source_, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

void GroupedLinesModel::SetActive(bool active) {
    active_ = active;
    // Turning off drops any pending rebuild. The lines are not updated until a later Rebuild.
    if (!active_) {
        rebuildPending_ = false;
        rebuildTimer_->stop();
    }
}

void GroupedLinesModel::ScheduleRebuild() {
    if (!active_) {
        return;
    }
    rebuildPending_ = true;
    rebuildTimer_->start();
}

// The source is flushed first so its rows match the list. Each persistent index is recorded as a
// row pointer plus its group's process before the lines are replaced, then looked up again in the
// new lines. regroup makes the view build its lines anew first.
void GroupedLinesModel::Rebuild(bool regroup) {
    rebuildPending_ = false;
    rebuildTimer_->stop();
    source_.Flush();  // the list model's rows are the list's again
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The views hold their selection and current line here, also those taken just now.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<LineIdentity> identities;
    identities.reserve(static_cast<std::size_t>(persistent.size()));
    for (const QModelIndex& each : persistent) {
        identities.push_back(IdentityOf(each.row()));
    }
    if (regroup) {
        page_.BuildLines();
    }
    const GroupedLines& lines = page_.Lines();
    const ReportList& list = source_.List();
    lines_ = lines.Lines();
    rows_.assign(lines_.size(), nullptr);
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        // Group lines, and row lines whose number is past the list's end, keep a null pointer, so
        // SourceRow returns -1 for them.
        if (!lines_[line].IsGroup() && lines_[line].row < list.Count()) {
            rows_[line] = &list.Row(lines_[line].row);
        }
    }
    processes_.clear();
    groupTexts_.clear();
    for (const LineGroup& group : lines.Groups()) {
        processes_.push_back(group.process);
        groupTexts_.push_back(QString::fromStdString(GroupLineText(group)));
    }
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (qsizetype at = 0; at < persistent.size(); ++at) {
        const std::optional<int> line = LineOf(identities[static_cast<std::size_t>(at)]);
        // An index whose identity no longer has a line becomes invalid, so it drops out of the
        // selection.
        moved.push_back(line ? index(*line, persistent[at].column()) : QModelIndex());
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit linesRebuilt();
}

// Gives nothing for a line out of range, for a group line, or for a row line whose list row has
// moved since the last rebuild.
std::optional<std::size_t> GroupedLinesModel::ListRowOf(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= lines_.size() || IsGroupLine(line)) {
        return std::nullopt;
    }
    const int row = SourceRow(static_cast<std::size_t>(line));
    if (row < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

bool GroupedLinesModel::IsGroupLine(int line) const {
    return line >= 0 && static_cast<std::size_t>(line) < lines_.size() &&
           lines_[static_cast<std::size_t>(line)].IsGroup();
}

LineIdentity GroupedLinesModel::IdentityOf(int line) const {
    // An out-of-range line gives the empty identity, which LineOf turns into nothing.
    if (line < 0 || static_cast<std::size_t>(line) >= lines_.size()) {
        return {};
    }
    const PageLine& each = lines_[static_cast<std::size_t>(line)];
    return {rows_[static_cast<std::size_t>(line)],
            each.group < processes_.size() ? processes_[each.group] : std::string()};
}

std::optional<int> GroupedLinesModel::LineOf(const LineIdentity& identity) const {
    if (identity.row == nullptr && identity.process.empty()) {
        return std::nullopt;
    }
    const std::optional<std::size_t> line = page_.Lines().Find(identity);
    if (!line || *line >= lines_.size()) {
        return std::nullopt;
    }
    return static_cast<int>(*line);
}

int GroupedLinesModel::SourceRow(std::size_t line) const {
    const ReportRow* row = rows_[line];
    const std::size_t listRow = lines_[line].row;
    if (row == nullptr || listRow >= static_cast<std::size_t>(source_.rowCount()) ||
        source_.ShownRow(static_cast<int>(listRow)) != row) {
        return -1;
    }
    return static_cast<int>(listRow);
}

int GroupedLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int GroupedLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.columnCount();
}

QVariant GroupedLinesModel::data(const QModelIndex& index, int role) const {
    // Indexes of other models, out-of-range rows and child indexes all give an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const auto line = static_cast<std::size_t>(index.row());
    const PageLine& each = lines_[line];
    if (each.IsGroup()) {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::StatusTipRole:
                // A group's text is shown only in the first column; its other cells stay blank.
                return index.column() == 0 && each.group < groupTexts_.size()
                           ? groupTexts_[each.group]
                           : QString();
            case Qt::BackgroundRole: {
                const RgbColour colour = ConnectionView::GroupLineBackground();
                return QColor(colour.red, colour.green, colour.blue);
            }
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return {};
        }
    }
    const int row = SourceRow(line);
    if (row < 0) {
        return {};  // the list has moved on; the lines follow when the loop runs
    }
    return source_.data(source_.index(row, index.column()), role);
}

QVariant GroupedLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return source_.headerData(section, orientation, role);
}

Qt::ItemFlags GroupedLinesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Group lines are selectable as well; ListRowOf gives nothing for them.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace konnexa
