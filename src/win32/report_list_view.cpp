#include "win32/report_list_view.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"

namespace konnexa {

namespace {

// The rows drawn again leave the header as it is: it draws itself when its columns change.
constexpr DWORD kListStyle = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                             LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL |
                             LVS_SHAREIMAGELISTS;
constexpr DWORD kListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;

// Posted to a list control whose view has changes waiting; registered, so that it is no message
// of the control's own.
UINT FlushMessage() {
    static const UINT message = RegisterWindowMessageW(L"Konnexa.ReportListView.Flush");
    return message;
}

}  // namespace

ReportListView::ReportListView(HWND parent, int controlId, ReportList& list, HFONT font, int dpi)
    : list_(list), columns_(list, dpi), dpi_(dpi) {
    handle_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", kListStyle, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        return;  // a window without this list still works; its notifications never come
    }
    ListView_SetExtendedListViewStyle(handle_, kListExStyle);
    if (font != nullptr) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    columns_.Insert(handle_);
    selection_.SetControl(handle_);
    hook_.emplace(handle_, &ReportListView::ControlProc, this);
    list_.SetObserver(this);
    SyncCount();
}

ReportListView::~ReportListView() {
    list_.SetObserver(nullptr);
    hook_.reset();
}

LRESULT ReportListView::ControlProc(const WindowProcHook& hook, HWND control, UINT message,
                                    WPARAM wParam, LPARAM lParam) {
    auto& view = *static_cast<ReportListView*>(hook.Owner());
    if (message == WM_NCDESTROY) {
        // The control goes before its view, which from now on tells it nothing.
        view.handle_ = nullptr;
        view.columns_.ControlGone();
        view.selection_.SetControl(nullptr);
        return hook.Next(control, message, wParam, lParam);
    }
    // A hidden column stays hidden: its divider cannot be dragged open.
    if (message == WM_NOTIFY && view.columns_.ResizesHidden(*reinterpret_cast<NMHDR*>(lParam))) {
        return TRUE;
    }
    if (message == FlushMessage()) {
        view.flushPosted_ = false;
        if (!view.list_.Updating()) {
            view.Flush();
        }
        return 0;
    }
    if (view.HasGroupLines() &&
        (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
        if (view.pending_ && !view.ownCall_ && !view.list_.Updating()) {
            view.Flush();  // the line under the key or the mouse is the line the shell has
        }
        if (view.OfferToGroupLines(message, wParam, lParam)) {
            return 0;
        }
    }
    if (message == WM_MOUSEMOVE) {
        view.painter_.MouseMoved(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else if (message == WM_MOUSELEAVE) {
        view.painter_.MouseLeft();
    }
    // Whatever the control is about to do, it does with the rows the list has now: it never
    // paints, counts or hits a row that has gone.
    if (view.pending_ && !view.ownCall_ && !view.list_.Updating()) {
        view.Flush();
    }
    return hook.Next(control, message, wParam, lParam);
}

void ReportListView::SetImages(HIMAGELIST images) {
    painter_.SetImages(images);
    if (handle_ != nullptr) {
        ListView_SetImageList(handle_, images, LVSIL_SMALL);
        // The header draws the sort marks from the same pictures; not every list control
        // hands its small pictures to its header by itself.
        Header_SetImageList(ListView_GetHeader(handle_), images);
    }
}

void ReportListView::Place(const RECT& bounds) {
    if (handle_ == nullptr) {
        return;
    }
    MoveWindow(handle_, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
    columns_.Fit();
}

std::optional<std::size_t> ReportListView::SelectedRow() const {
    if (handle_ == nullptr) {
        return std::nullopt;
    }
    const int item = ListView_GetNextItem(handle_, -1, LVNI_SELECTED);
    if (item < 0) {
        return std::nullopt;
    }
    const std::size_t index = ListIndex(static_cast<std::size_t>(item));
    if (index >= list_.Count()) {
        return std::nullopt;
    }
    return index;
}

void ReportListView::SelectRow(std::size_t index) {
    if (handle_ == nullptr || index >= list_.Count()) {
        return;
    }
    Flush();
    const std::optional<std::size_t> item =
        Mapped() ? ItemOfRow(&list_.Row(index)) : std::optional<std::size_t>(index);
    if (!item) {
        return;  // a row the control does not show
    }
    const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
    ListView_SetItemState(handle_, ItemIndex(*item), state, state);
    ListView_EnsureVisible(handle_, ItemIndex(*item), FALSE);
}

void ReportListView::Flush() {
    if (ownCall_) {
        return;  // already flushing
    }
    const OwnCall call(ownCall_);
    if (Mapped()) {
        // Choosing the rows anew costs a pass over the whole list and a new item count: only
        // when the list changed since they were chosen.
        if (pending_) {
            Remap(true);
        }
    } else {
        selection_.FinishRemovals([this] { SyncCount(); });
        SyncCount();
        RedrawDirty();
    }
    pending_ = false;
}

void ReportListView::Defer() {
    if (handle_ == nullptr) {
        return;
    }
    pending_ = true;
    // A bracket's end flushes by itself; otherwise the loop does, unless the control is asked
    // or paints first.
    if (!list_.Updating() && !flushPosted_) {
        flushPosted_ = PostMessageW(handle_, FlushMessage(), 0, 0) != FALSE;
    }
}

void ReportListView::SyncCount() {
    if (handle_ == nullptr || shadowCount_ == list_.Count()) {
        return;
    }
    shadowCount_ = list_.Count();
    // Neither repaints every row nor moves the scroll position; new rows below the visible
    // ones cost nothing.
    ListView_SetItemCountEx(handle_, ItemIndex(shadowCount_),
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void ReportListView::RedrawDirty() {
    if (firstDirty_ > lastDirty_) {
        return;
    }
    const std::size_t first = std::exchange(firstDirty_, 1);
    const std::size_t last = std::exchange(lastDirty_, 0);
    if (handle_ == nullptr || first >= shadowCount_) {
        return;
    }
    // Only the rows on the screen are drawn again: the control asks for the others' texts when
    // they are scrolled into view, and redrawing a range costs the control per row.
    const auto top = static_cast<std::size_t>(std::max(0, ListView_GetTopIndex(handle_)));
    const auto visible = static_cast<std::size_t>(std::max(0, ListView_GetCountPerPage(handle_)));
    const std::size_t from = std::max(first, top);
    const std::size_t to = std::min({last, top + visible, shadowCount_ - 1});
    if (from <= to) {
        ListView_RedrawItems(handle_, ItemIndex(from), ItemIndex(to));
    }
}

void ReportListView::UpdateEnded() {
    Flush();
}

void ReportListView::RowAppended(std::size_t /*index*/) {
    if (Mapped()) {
        NoteSelection();
    }
    Defer();
}

void ReportListView::RowRemoving(std::size_t index) {
    if (Mapped()) {
        NoteSelection();
        if (&list_.Row(index) == notedSelection_) {
            notedSelection_ = nullptr;  // the selection goes with its row
        }
        Defer();
        return;
    }
    if (selection_.Tracking() || handle_ == nullptr) {
        return;
    }
    // Removals are told to the control as a new count once they are over: deleting its items
    // one by one costs the control per row. Until then the selected and the focused row are
    // followed here. The control's rows are the list's first rows still (rows appended since
    // the last flush come after them and cannot be selected), and every row from the first
    // removed one on is drawn again when the removals are over (a changed row above it keeps
    // its number), so nothing waiting needs to be told first.
    const OwnCall call(ownCall_);
    selection_.BeginRemovals();
}

void ReportListView::RowRemoved(std::size_t index) {
    if (Mapped()) {
        return;  // the rows are chosen anew at the flush
    }
    selection_.RowRemoved(index);
    Defer();
}

void ReportListView::CellChanged(std::size_t index, int /*column*/) {
    if (Mapped()) {
        // A new text may let the row through or hold it back.
        NoteSelection();
        Defer();
        return;
    }
    if (firstDirty_ > lastDirty_) {
        firstDirty_ = index;
        lastDirty_ = index;
    } else {
        firstDirty_ = std::min(firstDirty_, index);
        lastDirty_ = std::max(lastDirty_, index);
    }
    Defer();
}

void ReportListView::OrderChanging() {
    Flush();
    if (Mapped()) {
        NoteSelection();
        return;
    }
    selection_.OrderChanging();
}

void ReportListView::OrderChanged(std::span<const std::size_t> oldIndexOfNew) {
    if (handle_ == nullptr) {
        return;
    }
    if (Mapped()) {
        Defer();
        return;
    }
    selection_.OrderChanged(oldIndexOfNew);
}

bool ReportListView::OnNotify(NMHDR& header, LRESULT& result) {
    if (handle_ == nullptr || header.hwndFrom != handle_) {
        return false;
    }
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            // The control hands its own item to fill.
            auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
            painter_.FillDisplayInfo(info.item);
            result = 0;
            return true;
        }
        case NM_CUSTOMDRAW: {
            auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
            result = painter_.CustomDraw(draw);
            return true;
        }
        case LVN_ODFINDITEMW:
            result = -1;  // typing a row's first letters finds nothing
            return true;
        default:
            return false;
    }
}

}  // namespace konnexa
