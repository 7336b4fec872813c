/*
 * Works out what the connection page shows on top of the monitor's list: the rows the quick filter
 * lets through, the grouped lines, change marks, cell backgrounds, sort marks and the optional
 * traffic columns, whose widths it keeps. ShownRows keeps its last answer in lastShown_. It reuses
 * that answer while the list's row generation is unchanged and the text only narrows. Where it
 * can, it searches the folded row texts instead of matching rows one by one. Times come from the
 * monitor's clock when one is set, so the marks and their fade follow that clock.
 */
#include "shell/connection_view.h"

#include <cstdio>

#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "monitor/connection_traffic.h"
#include "shell/command_table.h"
#include "texts/commands.h"
#include "texts/connection_page.h"

namespace konnexa {
namespace {

std::int64_t Now(const ConnectionMonitor& monitor) {
    return monitor.clock ? monitor.clock() : SteadyMilliseconds();
}

}  // namespace

// Every traffic column starts at the designed width until ApplySettings or the window changes it.
ConnectionView::ConnectionView(const ConnectionMonitor& monitor, ConnectionSort& sort)
    : monitor_(monitor),
      sort_(sort),
      trafficWidths_(kTrafficColumnCount, kDesignedTrafficColumnWidth) {}

void ConnectionView::ApplySettings(const ConnectionViewSettings& settings) {
    for (std::size_t i = 0; i < trafficWidths_.size(); ++i) {
        // A missing entry, or one of 0 or less, keeps the designed width.
        const bool given =
            i < settings.trafficColumnWidths.size() && settings.trafficColumnWidths[i] > 0;
        // With three traffic columns, saved widths {120, 0} give 120, then the designed width
        // twice.
        trafficWidths_[i] = given ? settings.trafficColumnWidths[i] : kDesignedTrafficColumnWidth;
    }
    highlight_ = settings.highlightChanges;
    grouped_ = settings.groupByProcess;
    showIpv6_ = settings.showIpv6;
    // Goes through the setter so that the sort learns of the traffic columns; the setter does
    // nothing when the state is unchanged.
    SetTrafficShown(settings.showTraffic);
    SetFilterText(settings.filterText);
}

ConnectionViewSettings ConnectionView::Settings() const {
    ConnectionViewSettings settings;
    settings.highlightChanges = highlight_;
    settings.filterText = filter_.Text();
    settings.showTraffic = traffic_;
    settings.trafficColumnWidths = trafficWidths_;
    settings.showIpv6 = showIpv6_;
    settings.groupByProcess = grouped_;
    return settings;
}

void ConnectionView::SetTrafficShown(bool shown) {
    if (traffic_ == shown) {
        return;
    }
    traffic_ = shown;
    if (shown) {
        // The sort's extra columns are numbered from 0, and each one maps to the TrafficColumn of
        // the same value.
        sort_.SetExtraColumns(
            kTrafficColumnCount, [](ReportList& list, int extra, bool descending) {
                SortByTraffic(list, static_cast<TrafficColumn>(extra), descending);
            });
    } else {
        // No extra columns, and no sort function for them.
        sort_.SetExtraColumns(0, {});
    }
}

bool ConnectionView::SetFilterText(std::string_view text) {
    if (text == filter_.Text()) {
        return false;
    }
    filter_.SetText(text);
    return true;
}

bool ConnectionView::RowShown(const ReportRow& row) const {
    return filter_.Matches(row);
}

void ConnectionView::PrepareFilter() const {
    if (!FilterPrepared()) {
        folded_.Build(monitor_.List());
    }
}

bool ConnectionView::FilterPrepared() const {
    // Folded texts built for an older list generation are out of date and count as not prepared.
    return folded_.Built() && folded_.Generation() == monitor_.List().RowsGeneration();
}

std::vector<std::size_t> ConnectionView::ShownRows() const {
    const ReportList& list = monitor_.List();
    const std::uint64_t generation = list.RowsGeneration();
    // Narrowing needs the earlier answer for this same list generation and a text that narrows the
    // earlier one.
    const bool narrowing = lastShown_.valid && lastShown_.listGeneration == generation &&
                           filter_.Narrows(lastShown_.text);
    // A new text is a keystroke, answered from the rows' folded texts. The same text again
    // follows a change of the list: while the folded texts are out of date, one pass over the
    // rows costs less than folding them first.
    const bool keystroke = !lastShown_.valid || lastShown_.text != filter_.Text();
    std::vector<std::size_t> shown;
    std::vector<std::uint32_t> firstAt;
    // The folded search is used for a keystroke, or for a repeat once the texts are folded for
    // this list, and only when the folded text can be searched that way.
    if (Filtering() && (keystroke || FilterPrepared()) &&
        FoldedRows::Searchable(filter_.Folded())) {
        PrepareFilter();
        FoldedRows::Found found;
        // From an empty text every row was shown: one search through all texts at once costs
        // less than one for each row.
        if (narrowing && !lastShown_.text.empty()) {
            // The earlier text stands within the new one: where it first stood in a row, less
            // how far into the new text it lies, is the earliest the new text can stand.
            const std::size_t shift = filter_.Folded().find(FoldCase(lastShown_.text));
            std::vector<std::uint32_t> notBefore;
            notBefore.reserve(lastShown_.firstAt.size());
            for (const std::uint32_t at : lastShown_.firstAt) {
                // If the earlier text first stood at 10 in a row and stands at 2 in the new text,
                // the new text cannot start before 8; where the earlier position is below the
                // shift, the bound is 0.
                notBefore.push_back(at > shift ? static_cast<std::uint32_t>(at - shift) : 0);
            }
            found = folded_.FindAmong(lastShown_.rows, notBefore, filter_.Folded());
        } else {
            // Otherwise every row's folded texts are searched.
            found = folded_.Find(filter_.Folded());
        }
        shown = std::move(found.rows);
        firstAt = std::move(found.firstAt);
    } else if (narrowing) {
        // Only the rows shown before can match a narrower text, so only they are matched again.
        for (const std::size_t index : lastShown_.rows) {
            if (filter_.Matches(list.Row(index))) {
                shown.push_back(index);
            }
        }
    } else {
        // Without a filter every row is shown, so room for all of them is reserved; with a filter
        // the count is unknown.
        shown.reserve(Filtering() ? 0 : list.Count());
        for (std::size_t index = 0; index < list.Count(); ++index) {
            if (filter_.Matches(list.Row(index))) {
                shown.push_back(index);
            }
        }
    }
    // The answer is kept for the next call; firstAt stays empty after a row-by-row pass.
    lastShown_ = {true, generation, filter_.Text(), shown, std::move(firstAt)};
    return shown;
}

void ConnectionView::BuildLines() {
    const ReportList& list = monitor_.List();
    if (!Filtering()) {
        lines_.Build(list);
        return;
    }
    // The rows chosen at once, from the folded texts, rather than matched one by one.
    std::vector<bool> shown(list.Count(), false);
    for (const std::size_t index : ShownRows()) {
        shown[index] = true;
    }
    lines_.Build(list, [&shown](std::size_t index) { return shown[index]; });
}

std::string FilterFieldHint() {
    return std::string(texts::kFilterFieldHint) + std::string(texts::kKeyOpen) +
           ShortcutText(CommandTable::DesignedShortcut(CommandId::Filter)) + ", " +
           ShortcutText({KeyNoModifier, KeyEscape}) + " " + std::string(texts::kFilterClears) +
           std::string(texts::kKeyClose);
}

std::string ConnectionView::RowCountText(std::size_t shown, std::size_t total) {
    return texts::RowCountText(std::to_string(shown), std::to_string(total));
}

std::string ConnectionView::ShownRowsText(std::size_t flatShown, std::size_t total) const {
    return RowCountText(grouped_ ? lines_.RowCount() : flatShown, total);
}

std::string ConnectionView::ChangesText() const {
    const RefreshFigures figures = monitor_.LastRefresh();
    if (figures.firstFill) {
        return {};
    }
    return texts::ChangesText(std::to_string(figures.added), std::to_string(figures.removed),
                              std::to_string(figures.stateChanges));
}

ChangeMark ConnectionView::MarkAt(const ReportRow& row, std::int64_t at, bool highlight) const {
    const ConnectionItemData* record = ConnectionDataOf(row);
    // There is no mark when highlighting is off for the moment asked about, or when the row
    // carries no connection record.
    if (!highlight || record == nullptr) {
        return {};
    }
    return record->MarkAt(at);
}

ChangeMark ConnectionView::MarkOf(const ReportRow& row) const {
    return MarkAt(row, Now(monitor_), highlight_);
}

bool ConnectionView::MarkChangedSinceDrawn(const ReportRow& row) const {
    // The mark at the last drawing is worked out again from the time and highlight setting saved
    // then, so nothing has to be stored for each row.
    const ChangeMark before = MarkAt(row, drawnAt_, drawnHighlight_);
    const ChangeMark now = MarkOf(row);
    return before.kind != now.kind || before.strength != now.strength;
}

void ConnectionView::MarksDrawn() {
    drawnAt_ = Now(monitor_);
    // Because the highlight setting is saved too, switching highlighting makes every row with a
    // mark count as changed.
    drawnHighlight_ = highlight_;
}

bool ConnectionView::MarksLive() const {
    return highlight_ && monitor_.ChangeMarksLive(Now(monitor_));
}

std::optional<RgbColour> ConnectionView::CellBackground(const ReportRow& row, int column,
                                                        RgbColour listBackground) const {
    CellLook look;
    // A row counts as remote only when it has the remote TCP image and also carries a record.
    look.remote = row.imageIndex == kRemoteTcpImage && row.record != nullptr;
    // A negative column is never shaded.
    look.shaded = column >= 0 && column == sort_.ShadedColumn();
    look.mark = MarkOf(row);
    return konnexa::CellBackground(look, listBackground);
}

SortMarks ConnectionView::Marks() const {
    SortMarks marks;
    for (int column = 0; column < ColumnCount(); ++column) {
        marks.headerImages.push_back(sort_.HeaderImage(column));
    }
    // A shaded column past the shown columns counts as none: with 6 own columns, traffic hidden
    // and shaded column 7, the result is -1.
    marks.shadedColumn = sort_.ShadedColumn() < ColumnCount() ? sort_.ShadedColumn() : -1;
    return marks;
}

int ConnectionView::ColumnCount() const {
    return static_cast<int>(monitor_.List().ColumnCount()) + (traffic_ ? kTrafficColumnCount : 0);
}

std::vector<ExtraColumnLayout> ConnectionView::ExtraColumns() const {
    std::vector<ExtraColumnLayout> columns;
    if (!traffic_) {
        return columns;
    }
    for (int extra = 0; extra < kTrafficColumnCount; ++extra) {
        // The traffic columns are right-aligned.
        columns.push_back(
            {std::string(kTrafficColumnCaptions[extra]), ExtraColumnWidth(extra), true});
    }
    return columns;
}

std::string ConnectionView::ExtraCellText(const ReportRow& row, int extra) const {
    if (!traffic_ || extra < 0 || extra >= kTrafficColumnCount) {
        return {};
    }
    return TrafficText(row, static_cast<TrafficColumn>(extra));
}

int ConnectionView::ExtraColumnWidth(int extra) const {
    // 0 for an index outside the traffic columns.
    if (extra < 0 || static_cast<std::size_t>(extra) >= trafficWidths_.size()) {
        return 0;
    }
    return trafficWidths_[static_cast<std::size_t>(extra)];
}

void ConnectionView::SetExtraColumnWidth(int extra, int width) {
    // Indexes out of range and widths of 0 or less are ignored, so the kept widths stay positive.
    if (extra >= 0 && static_cast<std::size_t>(extra) < trafficWidths_.size() && width > 0) {
        trafficWidths_[static_cast<std::size_t>(extra)] = width;
    }
}

}  // namespace konnexa
