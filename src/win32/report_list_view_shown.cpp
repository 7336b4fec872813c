// The rows a report list view shows when not all of the list's: a chosen part of them, in the
// control's items one for one; and the rows on the screen drawn anew.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"
#include "win32/out_of_sight.h"
#include "win32/report_list_view.h"

namespace konnexa {

std::size_t ReportListView::ListIndex(std::size_t item) const {
    if (!Mapped()) {
        return item;
    }
    return item < map_.size() ? map_[item] : kNoRow;
}

std::optional<std::size_t> ReportListView::ItemOfRow(const ReportRow* row) const {
    if (row == nullptr) {
        return std::nullopt;
    }
    if (!Mapped()) {
        return list_.IndexOf(*row);
    }
    for (std::size_t item = 0; item < map_.size(); ++item) {
        if (map_[item] < list_.Count() && &list_.Row(map_[item]) == row) {
            return item;
        }
    }
    return std::nullopt;
}

void ReportListView::NoteSelection() {
    // Only the first change after a flush sees the rows as the control shows them.
    if (selectionNoted_ || handle_ == nullptr) {
        return;
    }
    selectionNoted_ = true;
    const OwnCall call(ownCall_);
    const std::optional<std::size_t> item = selection_.Item(LVNI_SELECTED);
    if (groupLines_.noteSelection) {
        // The owner of the lines knows what the item shows.
        groupLines_.noteSelection(item);
        notedSelection_ = nullptr;
        return;
    }
    const std::size_t index = item ? ListIndex(*item) : kNoRow;
    notedSelection_ = index < list_.Count() ? &list_.Row(index) : nullptr;
}

namespace {

// Whether rows are the list's first rows, in their order.
bool FirstRows(const std::vector<std::size_t>& rows) {
    for (std::size_t item = 0; item < rows.size(); ++item) {
        if (rows[item] != item) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReportListView::ShowsRows(const std::vector<std::size_t>& rows) const {
    // Without a map the control shows the list's first rows, every one of them.
    return rows.size() == shadowCount_ && (map_.empty() ? FirstRows(rows) : rows == map_);
}

bool ReportListView::ShowsEveryRow() const {
    return shadowCount_ == list_.Count() && FirstRows(map_);
}

void ReportListView::Remap(bool listChanged) {
    if (handle_ == nullptr) {
        return;
    }
    NoteSelection();  // unchanged rows: as the control shows them now
    const ReportRow* selected = std::exchange(notedSelection_, nullptr);
    selectionNoted_ = false;
    selection_.ForgetRemovals();
    firstDirty_ = 1;
    lastDirty_ = 0;
    std::vector<std::size_t> chosen = shownRows_();
    // A keystroke that leaves the same rows shown draws nothing; other rows may be others all
    // through, and the control draws every row anew.
    const bool redraw = listChanged || !ShowsRows(chosen);
    map_ = std::move(chosen);
    // A new count costs some list controls as much as choosing the rows; the same count needs
    // none.
    if (map_.size() != std::exchange(shadowCount_, map_.size())) {
        SetShownCount();
    }
    const std::optional<std::size_t> wanted =
        groupLines_.findSelection ? groupLines_.findSelection() : ItemOfRow(selected);
    if (selection_.Item(LVNI_SELECTED) != wanted || selection_.Item(LVNI_FOCUSED) != wanted) {
        selection_.Clear();
        if (wanted) {
            ListView_SetItemState(handle_, ItemIndex(*wanted), kSelectedAndFocused,
                                  kSelectedAndFocused);
        }
    }
    if (redraw) {
        InvalidateRect(handle_, nullptr, FALSE);
    }
}

void ReportListView::SetShownCount() {
    // Every row is drawn anew after it anyway; meanwhile the control's scroll bars, which some
    // list controls draw at once and more than once for a new count, stay unseen, and then the
    // one a count moves is drawn once.
    const OutOfSight unseen(handle_, OutOfSight::Frame::VerticalScrollBar);
    ListView_SetItemCountEx(handle_, ItemIndex(shadowCount_), LVSICF_NOSCROLL);
}

void ReportListView::SetShownRows(RowSelection shownRows) {
    if (!shownRows && !Mapped()) {
        return;
    }
    Flush();  // the control knows the list as it is
    if (handle_ == nullptr) {
        shownRows_ = std::move(shownRows);
        return;
    }
    const OwnCall call(ownCall_);
    const std::optional<std::size_t> item = selection_.Item(LVNI_SELECTED);
    const std::size_t index = item ? ListIndex(*item) : kNoRow;
    const ReportRow* selected = index < list_.Count() ? &list_.Row(index) : nullptr;
    if (groupLines_.noteSelection) {
        groupLines_.noteSelection(item);
    }
    shownRows_ = std::move(shownRows);
    if (Mapped()) {
        selectionNoted_ = true;
        notedSelection_ = selected;
        Remap(false);
        return;
    }
    // Every row again, numbered as the list numbers them; the same rows as before need no new
    // count and no drawing.
    if (ShowsEveryRow()) {
        map_ = {};
        return;
    }
    map_ = {};
    shadowCount_ = list_.Count();
    SetShownCount();
    selection_.Clear();
    if (selected != nullptr) {
        const std::size_t row = list_.IndexOf(*selected);
        ListView_SetItemState(handle_, ItemIndex(row), kSelectedAndFocused, kSelectedAndFocused);
        ListView_EnsureVisible(handle_, ItemIndex(row), FALSE);
    }
    InvalidateRect(handle_, nullptr, FALSE);
}

void ReportListView::RedrawShown() {
    if (handle_ != nullptr) {
        InvalidateRect(handle_, nullptr, FALSE);
    }
}

void ReportListView::RedrawShown(const std::function<bool(const ReportRow&)>& changed) {
    if (handle_ == nullptr) {
        return;
    }
    Flush();
    const OwnCall call(ownCall_);
    // The rows on the screen, the one partly shown at the bottom included.
    const auto top = static_cast<std::size_t>(std::max(0, ListView_GetTopIndex(handle_)));
    const auto visible =
        static_cast<std::size_t>(std::max(0, ListView_GetCountPerPage(handle_))) + 1;
    for (std::size_t item = top; item < std::min(top + visible, shadowCount_); ++item) {
        const std::size_t index = ListIndex(item);
        if (index < list_.Count() && changed(list_.Row(index))) {
            ListView_RedrawItems(handle_, ItemIndex(item), ItemIndex(item));
        }
    }
}

void ReportListView::SetExtraColumns(std::vector<ExtraColumn> columns) {
    columns_.SetExtras(std::move(columns));
}

}  // namespace konnexa
