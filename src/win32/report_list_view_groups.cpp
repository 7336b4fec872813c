// The lines of their own that a report list view shows among its rows (the groups of a list
// grouped by process): painted as one text across the row on their own background, and the
// keys and clicks on the list offered to their owner first. The owner-data list has no groups
// of its own that work with it everywhere, so it draws their equivalent.
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"
#include "win32/report_list_view.h"

namespace konnexa {

namespace {

// The room before a group line's text, of the 96-dpi design.
constexpr int kTextIndent = 6;

}  // namespace

void ReportListView::SetGroupLines(GroupLines lines) {
    // No lines before and none now: nothing drawn changes.
    const bool had = HasGroupLines();
    groupLines_ = std::move(lines);
    if (handle_ != nullptr && (had || HasGroupLines())) {
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

std::optional<std::size_t> ReportListView::SelectedItem() const {
    return ControlItem(LVNI_SELECTED);
}

void ReportListView::SelectItem(std::size_t item) {
    if (handle_ == nullptr || item >= shadowCount_) {
        return;
    }
    const OwnCall call(ownCall_);
    const auto index = static_cast<int>(item);
    ClearSelectionAndFocus();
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

bool ReportListView::PaintGroupLine(HDC context, std::size_t item) const {
    const std::size_t entry = ListIndex(item);
    if (!IsGroupEntry(entry) || handle_ == nullptr) {
        return false;
    }
    RECT row{};
    if (!ListView_GetItemRect(handle_, static_cast<int>(item), &row, LVIR_BOUNDS)) {
        return true;
    }
    // The whole width of the list, also where the columns end before its right edge.
    RECT client{};
    GetClientRect(handle_, &client);
    row.right = std::max(row.right, client.right);
    const bool selected = (ListView_GetItemState(handle_, static_cast<int>(item), LVIS_SELECTED) &
                           LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == handle_;
    const COLORREF background =
        selected ? GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : groupLines_.background;
    const COLORREF text =
        selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF previousBackground = SetBkColor(context, background);
    ExtTextOutW(context, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr);
    const COLORREF previousText = SetTextColor(context, text);
    const int previousMode = SetBkMode(context, TRANSPARENT);
    const HGDIOBJ previousFont =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0)));
    std::wstring caption = WideFromUtf8(groupLines_.text(entry - kGroupEntry));
    RECT textRect = row;
    textRect.left += MulDiv(kTextIndent, dpi_, 96);
    DrawTextW(context, caption.data(), static_cast<int>(caption.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(context, previousFont);
    SetBkMode(context, previousMode);
    SetTextColor(context, previousText);
    SetBkColor(context, previousBackground);
    return true;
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
