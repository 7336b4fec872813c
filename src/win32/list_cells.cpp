#include "win32/list_cells.h"

#include <algorithm>

namespace konnexa {
namespace {

constexpr std::wstring_view kEllipsis = L"\u2026";
// The system's own text layout ends a text that does not fit with three full stops.
constexpr std::wstring_view kEndEllipsis = L"...";

int TextWidth(HDC context, std::wstring_view text) {
    SIZE size{};
    GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The control's own room on each side of a later column's text: five pixels of the 96-dpi design.
int SubItemPadding(HDC context) {
    return MulDiv(5, GetDeviceCaps(context, LOGPIXELSX), 96);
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

void ListCells::Forget(bool painting) {
    painting_ = painting;
    selected_.reset();
    pitch_.reset();
    font_.reset();
    places_.clear();
}

bool ListCells::Cell(HWND list, int item, int column, int part, RECT& cell) {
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

const ListCells::Font& ListCells::FontOf(HDC context) {
    if (!painting_ || !font_) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(context, &metrics);
        font_ = Font{metrics.tmHeight, metrics.tmMaxCharWidth, TextWidth(context, kEndEllipsis),
                     SubItemPadding(context)};
    }
    return *font_;
}

std::wstring_view ListCells::EndElided(HDC context, std::wstring_view text, int width,
                                       std::wstring& shortened) {
    const Font& font = FontOf(context);
    // No character of the font is wider than its widest: a text of the font's own characters
    // short enough needs no measuring. Others may come from a font that stands in for it.
    const bool ownCharacters =
        std::all_of(text.begin(), text.end(), [](wchar_t unit) { return unit < 0x100; });
    if (ownCharacters && static_cast<long long>(text.size()) * font.widestCharacter <= width) {
        return text;
    }
    int fits = 0;
    SIZE size{};
    GetTextExtentExPointW(context, text.data(), static_cast<int>(text.size()), width, &fits,
                          nullptr, &size);
    if (size.cx <= width) {
        return text;
    }
    GetTextExtentExPointW(context, text.data(), static_cast<int>(text.size()),
                          std::max(0, width - font.ellipsisWidth), &fits, nullptr, &size);
    auto kept = static_cast<std::size_t>(std::clamp(fits, 0, static_cast<int>(text.size())));
    if (kept > 0 && IsHighSurrogate(text[kept - 1])) {
        --kept;
    }
    shortened.assign(text.substr(0, kept));
    shortened += kEndEllipsis;
    return shortened;
}

bool ListCells::Selected(HWND list, int item) {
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

std::pair<COLORREF, COLORREF> ListCells::Colours(HWND list, NMLVCUSTOMDRAW& draw) {
    COLORREF background = draw.clrTextBk;
    COLORREF foreground = draw.clrText;
    // A whole-row selection covers this cell too, in the colours the control gives it.
    if (Selected(list, static_cast<int>(draw.nmcd.dwItemSpec))) {
        const bool focused = GetFocus() == list;
        background = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        foreground = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    }
    HDC context = draw.nmcd.hdc;
    return {SetBkColor(context, background), SetTextColor(context, foreground)};
}

void ListCells::Put(HDC context, const RECT& cell, const RECT& textPlace, std::wstring_view text,
                    bool alignRight) {
    const Font& font = FontOf(context);
    // Centred as a single line of the system's own text layout is.
    const int y = textPlace.top + (textPlace.bottom - textPlace.top) / 2 - font.height / 2;
    const UINT oldAlign =
        SetTextAlign(context, (alignRight ? TA_RIGHT : TA_LEFT) | TA_TOP | TA_NOUPDATECP);
    ExtTextOutW(context, alignRight ? textPlace.right : textPlace.left, y, ETO_OPAQUE | ETO_CLIPPED,
                &cell, text.data(), static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(context, oldAlign);
}

void ListCells::Fill(HWND list, NMLVCUSTOMDRAW& draw, const RECT& cell, const RECT& place,
                     int padding, std::wstring_view text, Shortening shortening, bool alignRight) {
    HDC context = draw.nmcd.hdc;
    const auto [oldBackground, oldForeground] = Colours(list, draw);
    RECT textPlace = place;
    textPlace.left += padding;
    textPlace.right -= padding;
    const int width = textPlace.right - textPlace.left;
    std::wstring shortened;
    std::wstring_view shown;
    if (width > 0) {
        if (shortening == Shortening::InTheMiddle) {
            shortened = MiddleElided(context, text, width);
            shown = shortened;
        } else {
            shown = EndElided(context, text, width, shortened);
        }
    }
    Put(context, cell, textPlace, shown, alignRight);
    SetBkColor(context, oldBackground);
    SetTextColor(context, oldForeground);
}

LRESULT ListCells::Draw(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text, bool alignRight) {
    RECT cell{};
    if (!Cell(list, static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem, LVIR_BOUNDS, cell)) {
        return CDRF_DODEFAULT;
    }
    Fill(list, draw, cell, cell, FontOf(draw.nmcd.hdc).subItemPadding, text, Shortening::AtTheEnd,
         alignRight);
    return CDRF_SKIPDEFAULT;
}

LRESULT ListCells::DrawMiddleElided(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text) {
    RECT cell{};
    // The first column's bounds are its whole row's; its text lies in its label.
    if (!Cell(list, static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem,
              draw.iSubItem == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell)) {
        return CDRF_DODEFAULT;
    }
    Fill(list, draw, cell, cell, FontOf(draw.nmcd.hdc).subItemPadding, text,
         Shortening::InTheMiddle, false);
    return CDRF_SKIPDEFAULT;
}

LRESULT ListCells::DrawFirst(HWND list, NMLVCUSTOMDRAW& draw, std::wstring_view text,
                             const RowPictures& pictures, int picture) {
    const int item = static_cast<int>(draw.nmcd.dwItemSpec);
    RECT row{};
    RECT icon{};
    RECT label{};
    if (!Cell(list, item, 0, LVIR_BOUNDS, row) || !Cell(list, item, 0, LVIR_ICON, icon) ||
        !Cell(list, item, 0, LVIR_LABEL, label)) {
        return CDRF_DODEFAULT;
    }
    // The control's own room beside the first cell's text is narrower than beside the others.
    Fill(list, draw, RECT{row.left, row.top, label.right, row.bottom}, label,
         GetSystemMetrics(SM_CXEDGE), text, Shortening::AtTheEnd, false);
    // Over the cell's background, which the text has just laid.
    pictures.Draw(draw.nmcd.hdc, picture,
                  icon.left + (icon.right - icon.left - pictures.Size()) / 2,
                  icon.top + (icon.bottom - icon.top - pictures.Size()) / 2);
    return CDRF_SKIPDEFAULT;
}

}  // namespace konnexa
