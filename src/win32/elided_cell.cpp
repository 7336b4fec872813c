#include "win32/elided_cell.h"

#include <algorithm>

namespace konnexa {
namespace {

constexpr std::wstring_view kEllipsis = L"\u2026";

int TextWidth(HDC context, std::wstring_view text) {
    SIZE size{};
    GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// kept characters of the text: the larger half from its end, the rest from its start, never
// half a surrogate pair.
std::wstring Shortened(std::wstring_view text, std::size_t kept) {
    std::size_t tail = (kept + 1) / 2;
    std::size_t head = kept - tail;
    if (head > 0 && IsHighSurrogate(text[head - 1])) {
        --head;
    }
    if (tail > 0 && IsLowSurrogate(text[text.size() - tail])) {
        --tail;
    }
    std::wstring shortened(text.substr(0, head));
    shortened += kEllipsis;
    shortened += text.substr(text.size() - tail);
    return shortened;
}

}  // namespace

std::wstring MiddleElided(HDC context, std::wstring_view text, int width) {
    if (TextWidth(context, text) <= width) {
        return std::wstring(text);
    }
    // A path keeps its file name whole where that fits, and as much of its start as fits.
    const std::size_t separator = text.find_last_of(L"\\/");
    if (separator != std::wstring_view::npos && separator > 0) {
        const std::wstring_view fileName = text.substr(separator);
        std::wstring shortened(kEllipsis);
        shortened += fileName;
        if (TextWidth(context, shortened) <= width) {
            std::size_t fits = 0;
            std::size_t tooMany = separator;
            while (tooMany - fits > 1) {
                const std::size_t head = fits + (tooMany - fits) / 2;
                std::wstring tried(text.substr(0, head));
                tried += shortened;
                if (TextWidth(context, tried) <= width) {
                    fits = head;
                } else {
                    tooMany = head;
                }
            }
            if (fits > 0 && IsHighSurrogate(text[fits - 1])) {
                --fits;
            }
            return std::wstring(text.substr(0, fits)) + shortened;
        }
    }
    // Else the most characters that fit beside the ellipsis; widths grow with those kept.
    std::size_t fits = 0;
    std::size_t tooMany = text.size();
    while (tooMany - fits > 1) {
        const std::size_t kept = fits + (tooMany - fits) / 2;
        if (TextWidth(context, Shortened(text, kept)) <= width) {
            fits = kept;
        } else {
            tooMany = kept;
        }
    }
    return Shortened(text, fits);
}

void MiddleElidedCells::Forget(bool painting) {
    painting_ = painting;
    selected_.reset();
    pitch_.reset();
    places_.clear();
}

bool MiddleElidedCells::Cell(HWND list, int item, int column, int part, RECT& cell) {
    const auto place =
        std::find_if(places_.begin(), places_.end(), [column, part](const Place& known) {
            return known.column == column && known.part == part;
        });
    if (place != places_.end() && pitch_) {
        // Rows stand one under the other, each as high as the next.
        cell = place->cell;
        OffsetRect(&cell, 0, (item - place->item) * *pitch_);
        return true;
    }
    if (!ListView_GetSubItemRect(list, item, column, part, &cell)) {
        return false;
    }
    if (painting_) {
        // The row's own height: a picture's place is less high than its row.
        RECT row{};
        if (!pitch_ && ListView_GetItemRect(list, item, &row, LVIR_BOUNDS)) {
            pitch_ = row.bottom - row.top;
        }
        places_.push_back({column, part, item, cell});
    }
    return true;
}

bool MiddleElidedCells::Selected(HWND list, int item) {
    if (!painting_) {
        return ListView_GetItemState(list, item, LVIS_SELECTED) != 0;
    }
    if (!selected_) {
        // Looking for a selected item goes through every item in some list controls; the count
        // says at once whether there is one. With more than one, each item is asked.
        const auto count = static_cast<int>(ListView_GetSelectedCount(list));
        if (count > 1) {
            return ListView_GetItemState(list, item, LVIS_SELECTED) != 0;
        }
        selected_ = count == 0 ? -1 : ListView_GetNextItem(list, -1, LVNI_SELECTED);
    }
    return item == *selected_;
}

std::pair<COLORREF, COLORREF> MiddleElidedCells::Paint(HWND list, NMLVCUSTOMDRAW& draw,
                                                       const RECT& cell) {
    COLORREF background = draw.clrTextBk;
    COLORREF foreground = draw.clrText;
    // A whole-row selection covers this cell too, in the colours the control gives it.
    if (Selected(list, static_cast<int>(draw.nmcd.dwItemSpec))) {
        const bool focused = GetFocus() == list;
        background = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        foreground = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    }
    HDC context = draw.nmcd.hdc;
    const COLORREF oldBackground = SetBkColor(context, background);
    const COLORREF oldForeground = SetTextColor(context, foreground);
    ExtTextOutW(context, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
    return {oldBackground, oldForeground};
}

LRESULT MiddleElidedCells::Draw(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text) {
    const int item = static_cast<int>(draw.nmcd.dwItemSpec);
    RECT cell{};
    // The first column's bounds are its whole row's; its text lies in its label.
    if (!Cell(list, item, draw.iSubItem, draw.iSubItem == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell)) {
        return CDRF_DODEFAULT;
    }
    HDC context = draw.nmcd.hdc;
    const auto [oldBackground, oldForeground] = Paint(list, draw, cell);
    // The control's own room beside a cell's text.
    const int padding = 3 * GetSystemMetrics(SM_CXEDGE);
    RECT textPlace = cell;
    textPlace.left += padding;
    textPlace.right -= padding;
    if (textPlace.right > textPlace.left) {
        const std::wstring shown = MiddleElided(context, text, textPlace.right - textPlace.left);
        DrawTextW(context, shown.c_str(), static_cast<int>(shown.size()), &textPlace,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SetBkColor(context, oldBackground);
    SetTextColor(context, oldForeground);
    return CDRF_SKIPDEFAULT;
}

LRESULT MiddleElidedCells::DrawFirst(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text,
                                     const RowPictures& pictures, int picture) {
    const int item = static_cast<int>(draw.nmcd.dwItemSpec);
    RECT row{};
    RECT icon{};
    RECT label{};
    if (!Cell(list, item, 0, LVIR_BOUNDS, row) || !Cell(list, item, 0, LVIR_ICON, icon) ||
        !Cell(list, item, 0, LVIR_LABEL, label)) {
        return CDRF_DODEFAULT;
    }
    HDC context = draw.nmcd.hdc;
    const RECT cell{row.left, row.top, label.right, row.bottom};
    const auto [oldBackground, oldForeground] = Paint(list, draw, cell);
    pictures.Draw(context, picture, icon.left + (icon.right - icon.left - pictures.Size()) / 2,
                  icon.top + (icon.bottom - icon.top - pictures.Size()) / 2);
    // The control's own room beside the first cell's text.
    const int padding = GetSystemMetrics(SM_CXEDGE);
    RECT textPlace = label;
    textPlace.left += padding;
    textPlace.right -= padding;
    if (textPlace.right > textPlace.left) {
        DrawTextW(context, text.data(), static_cast<int>(text.size()), &textPlace,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SetBkColor(context, oldBackground);
    SetTextColor(context, oldForeground);
    return CDRF_SKIPDEFAULT;
}

}  // namespace konnexa
