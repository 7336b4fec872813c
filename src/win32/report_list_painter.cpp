// Paints the rows of a report list view's control: the texts it asks for, its cells with their
// backgrounds and pictures, the group lines across their rows, and the hints of the cells.
#include "win32/report_list_painter.h"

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

void ReportListPainter::SetImages(HIMAGELIST images) {
    hasImages_ = images != nullptr;
    pictures_.reset();
    if (hasImages_) {
        pictures_.emplace(images);
    }
}

std::wstring ReportListPainter::CellText(std::size_t index, int subItem) const {
    const ReportList& list = view_.List();
    const auto& extras = view_.ExtraColumns();
    const auto own = static_cast<int>(list.ColumnCount());
    if (subItem < own) {
        return WideFromUtf8(list.Text(index, subItem));
    }
    const auto extra = static_cast<std::size_t>(subItem - own);
    return extra < extras.size() && extras[extra].text
               ? WideFromUtf8(extras[extra].text(list.Row(index)))
               : std::wstring();
}

bool ReportListPainter::AlignedRight(int subItem) const {
    const ReportList& list = view_.List();
    const auto& extras = view_.ExtraColumns();
    // The first column of a list view is always left-aligned.
    const auto own = static_cast<int>(list.ColumnCount());
    if (subItem < own) {
        return subItem > 0 && list.Column(subItem).alignRight;
    }
    const auto extra = static_cast<std::size_t>(subItem - own);
    return extra < extras.size() && extras[extra].alignRight;
}

void ReportListPainter::FillDisplayInfo(LVITEMW& item) const {
    const ReportList& list = view_.List();
    if (item.iItem < 0) {
        return;
    }
    const std::size_t index = view_.EntryOf(static_cast<std::size_t>(item.iItem));
    if (index >= list.Count()) {
        return;  // a row the control still counts while it goes
    }
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        const std::wstring text = CellText(index, item.iSubItem);
        const std::size_t length =
            std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
        std::copy_n(text.data(), length, item.pszText);
        item.pszText[length] = L'\0';
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        item.iImage = item.iSubItem == 0 && hasImages_ ? list.Row(index).imageIndex : I_IMAGENONE;
    }
}

bool ReportListPainter::PaintGroupLine(HDC context, std::size_t item) const {
    const HWND handle = view_.Handle();
    const std::size_t entry = view_.EntryOf(item);
    if (!ReportListView::IsGroupEntry(entry) || handle == nullptr) {
        return false;
    }
    RECT row{};
    if (!ListView_GetItemRect(handle, static_cast<int>(item), &row, LVIR_BOUNDS)) {
        return true;
    }
    // The whole width of the list, also where the columns end before its right edge.
    RECT client{};
    GetClientRect(handle, &client);
    row.right = std::max(row.right, client.right);
    const bool selected =
        (ListView_GetItemState(handle, static_cast<int>(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == handle;
    const COLORREF background = selected ? GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE)
                                         : view_.Groups().background;
    const COLORREF text =
        selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF previousBackground = SetBkColor(context, background);
    ExtTextOutW(context, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr);
    const COLORREF previousText = SetTextColor(context, text);
    const int previousMode = SetBkMode(context, TRANSPARENT);
    const HGDIOBJ previousFont =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0)));
    std::wstring caption = WideFromUtf8(view_.Groups().text(entry - ReportListView::kGroupEntry));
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

LRESULT ReportListPainter::CustomDraw(NMLVCUSTOMDRAW& draw) {
    const ReportList& list = view_.List();
    const HWND handle = view_.Handle();
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // The grid is drawn after the items: the group lines are painted again over it. The
            // end of the paint ends what the cells learnt in it.
            cells_.PaintBegins();
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_POSTPAINT: {
            cells_.PaintEnds();
            if (view_.HasGroupLines() && handle != nullptr) {
                const auto top =
                    static_cast<std::size_t>(std::max(0, ListView_GetTopIndex(handle)));
                const auto visible =
                    static_cast<std::size_t>(std::max(0, ListView_GetCountPerPage(handle))) + 1;
                for (std::size_t item = top; item < std::min(top + visible, view_.ShownCount());
                     ++item) {
                    PaintGroupLine(draw.nmcd.hdc, item);
                }
            }
            return CDRF_DODEFAULT;
        }
        case CDDS_ITEMPREPAINT:
            if (view_.HasGroupLines() &&
                PaintGroupLine(draw.nmcd.hdc, static_cast<std::size_t>(draw.nmcd.dwItemSpec))) {
                return CDRF_SKIPDEFAULT;
            }
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const std::size_t index = view_.EntryOf(static_cast<std::size_t>(draw.nmcd.dwItemSpec));
            // A cell has the list's background unless the owner gives it another.
            const std::optional<COLORREF> colour = cellColour_ && index < list.Count()
                                                       ? cellColour_(list.Row(index), draw.iSubItem)
                                                       : std::nullopt;
            draw.clrTextBk = colour.value_or(GetSysColor(COLOR_WINDOW));
            // The text colour is the list's own.
            draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
            if (index >= list.Count() || draw.iSubItem < 0) {
                return CDRF_NEWFONT;
            }
            if (draw.iSubItem < static_cast<int>(list.ColumnCount()) &&
                list.Column(draw.iSubItem).elision == TextElision::Middle) {
                return cells_.DrawMiddleElided(handle, draw, CellText(index, draw.iSubItem));
            }
            if (draw.iSubItem > 0) {
                // Drawn here rather than by the control: its own drawing measures the font
                // again for every cell.
                return cells_.Draw(handle, draw, CellText(index, draw.iSubItem),
                                   AlignedRight(draw.iSubItem));
            }
            if (pictures_ && !pictures_->Empty() && list.Row(index).imageIndex >= 0) {
                return cells_.DrawFirst(handle, draw, CellText(index, 0), *pictures_,
                                        list.Row(index).imageIndex);
            }
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

void ReportListPainter::MouseMoved(POINT point) {
    const ReportList& list = view_.List();
    const HWND handle = view_.Handle();
    if (!hintHandler_ || handle == nullptr) {
        return;
    }
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int item = ListView_SubItemHitTest(handle, &hit);
    // The row the item shows, which is another than the item's number while the control shows
    // a choice of the rows; none for a group line.
    const std::size_t index =
        item < 0 ? ReportListView::kNoEntry : view_.EntryOf(static_cast<std::size_t>(item));
    if (index >= list.Count() || hit.iSubItem < 0 ||
        hit.iSubItem >= static_cast<int>(list.ColumnCount()) ||
        !list.Column(hit.iSubItem).wholeTextHint) {
        hintedCell_.reset();
        return;
    }
    const std::pair<std::size_t, int> cell{static_cast<std::size_t>(item), hit.iSubItem};
    if (hintedCell_ != cell) {
        if (!hintedCell_) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle, 0};
            TrackMouseEvent(&track);
        }
        hintedCell_ = cell;
        hintHandler_(list.Text(index, cell.second));
    }
}

}  // namespace konnexa
