// The selection and the focus of a report list view's control, kept on their rows while the
// rows go or move.
#include "win32/report_list_selection.h"

#include <algorithm>
#include <utility>

namespace konnexa {

namespace {

// Has the control draw a part of its rows again, their background erased first: where nothing
// is to be erased, a double-buffered control starts from the old picture on the screen, and a
// row without a picture (a UDP endpoint) paints nothing over its picture place, so the picture
// of the row that stood there before would stay.
void RedrawRows(HWND control, const RECT* part = nullptr) {
    InvalidateRect(control, part, TRUE);
}

int ItemIndex(std::size_t index) {
    return static_cast<int>(index);
}

}  // namespace

std::vector<std::size_t> ControlSelection::SelectedItems() const {
    std::vector<std::size_t> rows;
    if (handle_ == nullptr) {
        return rows;
    }
    // Looking on after the last selected item would walk the rest of the items in vain.
    const auto count = static_cast<std::size_t>(ListView_GetSelectedCount(handle_));
    int item = -1;
    while (rows.size() < count &&
           (item = ListView_GetNextItem(handle_, item, LVNI_SELECTED)) >= 0) {
        rows.push_back(static_cast<std::size_t>(item));
    }
    return rows;
}

std::optional<std::size_t> ControlSelection::Item(UINT flags) const {
    if (handle_ == nullptr) {
        return std::nullopt;
    }
    // Some list controls look for a selected item through every item; the count says at once
    // that there is none.
    if ((flags & LVNI_SELECTED) != 0 && ListView_GetSelectedCount(handle_) == 0) {
        return std::nullopt;
    }
    const int item = ListView_GetNextItem(handle_, -1, flags);
    return item >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(item)) : std::nullopt;
}

void ControlSelection::Clear() {
    // The control selects one item at most. Clearing that one and the focused one by their
    // indexes spares the walk through every item that "all items" costs some list controls.
    for (const UINT flags : {UINT{LVNI_SELECTED}, UINT{LVNI_FOCUSED}}) {
        if (const std::optional<std::size_t> item = Item(flags)) {
            ListView_SetItemState(handle_, ItemIndex(*item), 0, kSelectedAndFocused);
        }
    }
}

void ControlSelection::FinishRemovals(const std::function<void()>& syncCount) {
    if (!tracking_) {
        return;
    }
    tracking_ = false;
    const int topBefore = ListView_GetTopIndex(handle_);
    syncCount();
    // The selection and the focus go where their rows went, or away with them.
    const std::optional<std::size_t> selected = Item(LVNI_SELECTED);
    if (selected != trackedSelected_) {
        if (selected) {
            ListView_SetItemState(handle_, ItemIndex(*selected), 0, LVIS_SELECTED);
        }
        if (trackedSelected_) {
            ListView_SetItemState(handle_, ItemIndex(*trackedSelected_), LVIS_SELECTED,
                                  LVIS_SELECTED);
        }
    }
    const std::optional<std::size_t> focused = Item(LVNI_FOCUSED);
    if (focused != trackedFocused_) {
        if (focused) {
            ListView_SetItemState(handle_, ItemIndex(*focused), 0, LVIS_FOCUSED);
        }
        if (trackedFocused_) {
            ListView_SetItemState(handle_, ItemIndex(*trackedFocused_), LVIS_FOCUSED, LVIS_FOCUSED);
        }
    }
    // The rows on the screen from the first removed one on are others now; those above it
    // are as they were, and removals below the screen change nothing on it but the scroll
    // bar, which the new count has drawn.
    const std::size_t firstRemoved = std::exchange(firstRemoved_, kNone);
    const int top = ListView_GetTopIndex(handle_);
    RECT topRow{};
    if (top != topBefore || top < 0 || firstRemoved <= static_cast<std::size_t>(top) ||
        !ListView_GetItemRect(handle_, top, &topRow, LVIR_BOUNDS)) {
        RedrawRows(handle_);
        return;
    }
    RECT changed{};
    GetClientRect(handle_, &changed);
    const auto rowsAbove = static_cast<long long>(firstRemoved - static_cast<std::size_t>(top));
    const long long from = topRow.top + rowsAbove * (topRow.bottom - topRow.top);
    if (from < changed.bottom) {
        changed.top = static_cast<LONG>(from);
        RedrawRows(handle_, &changed);
    }
}

void ControlSelection::OrderChanging() {
    selectedBeforeOrder_ = SelectedItems();
    focusedBeforeOrder_.reset();
    if (handle_ != nullptr) {
        const int focused = ListView_GetNextItem(handle_, -1, LVNI_FOCUSED);
        if (focused >= 0) {
            focusedBeforeOrder_ = static_cast<std::size_t>(focused);
        }
    }
}

void ControlSelection::OrderChanged(std::span<const std::size_t> oldIndexOfNew) {
    if (handle_ == nullptr) {
        return;
    }
    // The selection follows its rows to their new places.
    std::vector<std::size_t> newIndexOfOld(oldIndexOfNew.size());
    for (std::size_t index = 0; index < oldIndexOfNew.size(); ++index) {
        newIndexOfOld[oldIndexOfNew[index]] = index;
    }
    Clear();
    for (const std::size_t old : selectedBeforeOrder_) {
        if (old < newIndexOfOld.size()) {
            ListView_SetItemState(handle_, ItemIndex(newIndexOfOld[old]), LVIS_SELECTED,
                                  LVIS_SELECTED);
        }
    }
    if (focusedBeforeOrder_ && *focusedBeforeOrder_ < newIndexOfOld.size()) {
        ListView_SetItemState(handle_, ItemIndex(newIndexOfOld[*focusedBeforeOrder_]), LVIS_FOCUSED,
                              LVIS_FOCUSED);
    }
    selectedBeforeOrder_.clear();
    focusedBeforeOrder_.reset();
    RedrawRows(handle_);
}

void ControlSelection::BeginRemovals() {
    tracking_ = true;
    trackedSelected_ = Item(LVNI_SELECTED);
    trackedFocused_ = Item(LVNI_FOCUSED);
}

void ControlSelection::RowRemoved(std::size_t index) {
    const auto follow = [index](std::optional<std::size_t>& row) {
        if (!row) {
            return;
        }
        if (*row == index) {
            row.reset();
        } else if (*row > index) {
            --*row;
        }
    };
    follow(trackedSelected_);
    follow(trackedFocused_);
    // Rows from a removed one on are others now; a removal further up moves them all.
    firstRemoved_ = std::min(firstRemoved_, index);
}

void ControlSelection::ForgetRemovals() {
    tracking_ = false;
    firstRemoved_ = kNone;
}

}  // namespace konnexa
