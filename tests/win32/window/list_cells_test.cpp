// The list draws its cells itself, as the control would: each cell's text lies where the system's
// own text layout puts it in the control's place for it, from the left or from the right, and a
// text too long for its cell ends with "..." as the layout ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_test_support.h"

namespace konnexa::testing {
namespace {

// The control's room on each side of a later column's text, at 96 dpi.
constexpr int kPadding = 5;

// The pixels inside a cell's grid lines, as a context shows them.
std::vector<COLORREF> Inside(HDC context, const RECT& cell) {
    std::vector<COLORREF> pixels;
    for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
        for (int x = cell.left + 1; x < cell.right - 1; ++x) {
            pixels.push_back(GetPixel(context, x, y));
        }
    }
    return pixels;
}

// The cell as the system's own text layout draws its text in the control's place, over the
// cell's background, in the list's font.
std::vector<COLORREF> AsTheLayoutDrawsIt(HWND list, const RECT& cell, const std::wstring& text,
                                         bool alignRight, COLORREF background) {
    HDC screen = GetDC(list);
    HDC context = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, cell.right, cell.bottom);
    HGDIOBJ oldBitmap = SelectObject(context, bitmap);
    HGDIOBJ oldFont =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(context, &cell, brush);
    DeleteObject(brush);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
    RECT place{cell.left + kPadding, cell.top, cell.right - kPadding, cell.bottom};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &place,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                  (alignRight ? DT_RIGHT : DT_LEFT));
    std::vector<COLORREF> pixels = Inside(context, cell);
    SelectObject(context, oldFont);
    SelectObject(context, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(context);
    ReleaseDC(list, screen);
    return pixels;
}

TEST(ListCells, EveryCellIsDrawnWhereTheSystemsTextLayoutPutsItsText) {
    WindowHarness harness;
    harness.endpoints->PushTcp(TcpEndpointSnapshot{
        {Established(7, 50000), Established(8, 443), Established(9, 8080)}, true});
    harness.Create();
    SetWindowPos(harness.window->Handle(), nullptr, 0, 0, 1000, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(harness.window->Handle(), SW_SHOWNOACTIVATE);
    harness.ChoosePage(PageConnections);
    const HWND list = harness.List(ShellList::Connections);
    // Narrow columns: an address and a port end in "...", the others fit.
    ListView_SetColumnWidth(list, kLocalAddressColumn, 45);
    ListView_SetColumnWidth(list, kLocalPortColumn, 30);
    PumpMessages(*harness.window);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    HDC context = GetDC(list);
    int cut = 0;
    for (int item = 0; item < ItemCount(list); ++item) {
        for (const int column : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE("item " + std::to_string(item) + ", column " + std::to_string(column));
            RECT cell{};
            ASSERT_TRUE(ListView_GetSubItemRect(list, item, column, LVIR_BOUNDS, &cell));
            const std::wstring text = WideFromUtf8(ItemText(list, item, column));
            const bool alignRight = column == kLocalPortColumn || column == kRemotePortColumn;
            const COLORREF background = GetPixel(context, cell.left + 1, cell.top + 1);
            EXPECT_EQ(Inside(context, cell),
                      AsTheLayoutDrawsIt(list, cell, text, alignRight, background));
            SIZE size{};
            GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
            cut += size.cx > cell.right - cell.left - 2 * kPadding ? 1 : 0;
        }
    }
    ReleaseDC(list, context);
    // Both narrow columns had texts too long for them.
    EXPECT_GE(cut, 2 * ItemCount(list));
}

}  // namespace
}  // namespace konnexa::testing
