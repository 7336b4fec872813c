// The lines of their own that a report list view shows among its rows (the groups of a list
// grouped by process): the selection kept by what it shows, and the keys and clicks on the list
// offered to their owner first. The owner-data list has no groups of its own that work with it
// everywhere, so it keeps their equivalent; the painter draws them.
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"
#include "win32/report_list_view.h"

namespace konnexa {

void ReportListView::SetGroupLines(GroupLines lines) {
    // No lines before and none now: nothing drawn changes.
    const bool had = HasGroupLines();
    groupLines_ = std::move(lines);
    if (handle_ != nullptr && (had || HasGroupLines())) {
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

std::optional<std::size_t> ReportListView::SelectedItem() const {
    return selection_.Item(LVNI_SELECTED);
}

void ReportListView::SelectItem(std::size_t item) {
    if (handle_ == nullptr || item >= shadowCount_) {
        return;
    }
    const OwnCall call(ownCall_);
    const auto index = static_cast<int>(item);
    selection_.Clear();
    ListView_SetItemState(handle_, index, kSelectedAndFocused, kSelectedAndFocused);
    ListView_EnsureVisible(handle_, index, FALSE);
}

void ReportListView::Rechoose() {
    if (!Mapped() || handle_ == nullptr) {
        return;
    }
    const OwnCall call(ownCall_);
    selectionNoted_ = true;
    notedSelection_ = nullptr;
    Remap(true);
    pending_ = false;
}

bool ReportListView::OfferToGroupLines(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        return groupLines_.key && groupLines_.key(static_cast<UINT>(wParam));
    }
    if (!groupLines_.click) {
        return false;
    }
    LVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int item = ListView_HitTest(handle_, &hit);
    if (item < 0) {
        return false;
    }
    RECT row{};
    ListView_GetItemRect(handle_, item, &row, LVIR_BOUNDS);
    return groupLines_.click(static_cast<std::size_t>(item), hit.pt.x - row.left,
                             message == WM_LBUTTONDBLCLK);
}

}  // namespace konnexa
