// The main menu's entries as the system draws them on the screen: an entry's text never runs
// into its shortcut's column.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace konnexa::testing {
namespace {

// One entry with a shortcut: its text and shortcut, and the columns of the menu's picture in
// its row where something is drawn (first and last; -1 when none).
struct DrawnEntry {
    std::wstring text;
    std::wstring shortcut;
    int firstInk = -1;
    int lastInk = -1;
};

// Opens a menu of the window's and, once it is drawn and waits, reads the rows of its entries
// with a shortcut (and no picture or check, whose column would count as text) off the screen.
class MenuReader {
public:
    MenuReader(HWND owner, HMENU menu) : owner_(owner), menu_(menu) {
        SetWindowSubclass(owner_, &MenuReader::Proc, kId, reinterpret_cast<DWORD_PTR>(this));
    }
    ~MenuReader() { RemoveWindowSubclass(owner_, &MenuReader::Proc, kId); }
    MenuReader(const MenuReader&) = delete;
    MenuReader& operator=(const MenuReader&) = delete;

    std::vector<DrawnEntry> Read(POINT at) {
        entries_.clear();
        TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, 0, owner_,
                       nullptr);
        return entries_;
    }

private:
    static constexpr UINT_PTR kId = 0x4B4C;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            auto& reader = *reinterpret_cast<MenuReader*>(data);
            reader.ReadEntries(reinterpret_cast<HWND>(lParam));
            EndMenu();
            return 0;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    void ReadEntries(HWND popup) {
        UpdateWindow(popup);
        HDC context = GetDC(popup);
        for (int position = 0; position < GetMenuItemCount(menu_); ++position) {
            wchar_t buffer[128] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_STRING | MIIM_BITMAP | MIIM_STATE;
            info.dwTypeData = buffer;
            info.cch = static_cast<UINT>(std::size(buffer));
            GetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &info);
            const std::wstring text = buffer;
            const std::size_t tab = text.find(L'\t');
            if (tab == std::wstring::npos || info.hbmpItem != nullptr ||
                (info.fState & MFS_CHECKED) != 0) {
                continue;
            }
            DrawnEntry entry{text.substr(0, tab), text.substr(tab + 1)};
            RECT row{};
            // Without a window named, the menu's own window is found.
            GetMenuItemRect(nullptr, menu_, static_cast<UINT>(position), &row);
            MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&row), 2);
            // The row's own colour at its right end, where nothing is drawn.
            const COLORREF background =
                GetPixel(context, row.right - 2, (row.top + row.bottom) / 2);
            for (int x = row.left + 1; x < row.right - 1; ++x) {
                for (int y = row.top + 1; y < row.bottom - 1; ++y) {
                    if (GetPixel(context, x, y) != background) {
                        entry.firstInk = entry.firstInk < 0 ? x : entry.firstInk;
                        entry.lastInk = x;
                        break;
                    }
                }
            }
            entries_.push_back(entry);
        }
        ReleaseDC(popup, context);
    }

    HWND owner_;
    HMENU menu_;
    std::vector<DrawnEntry> entries_;
};

// The width of a text in the menus' font.
int MenuTextWidth(const std::wstring& text) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC context = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(context, font);
    SIZE extent{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(context, previous);
    ReleaseDC(nullptr, context);
    DeleteObject(font);
    return extent.cx;
}

TEST(MenuLayoutTest, EntryTextsEndBeforeTheirShortcutsBegin) {
    WindowHarness harness;
    harness.Create();
    HWND main = harness.window->Handle();
    HMENU bar = GetMenu(main);
    ASSERT_NE(bar, nullptr);
    int checked = 0;
    for (int menu = 0; menu < GetMenuItemCount(bar); ++menu) {
        SCOPED_TRACE(menu);
        MenuReader reader(main, GetSubMenu(bar, menu));
        // On the screen, where what is drawn can be read back.
        for (const DrawnEntry& entry : reader.Read({20, 20})) {
            SCOPED_TRACE(Utf8FromWide(entry.text));
            const int textWidth = MenuTextWidth(entry.text);
            const int shortcutWidth = MenuTextWidth(entry.shortcut);
            ASSERT_GE(entry.firstInk, 0);
            // Side by side, the text and the shortcut take at least their widths together, and
            // a gap between them.
            EXPECT_GT(entry.lastInk - entry.firstInk + 1, textWidth + shortcutWidth);
            ++checked;
        }
    }
    // "Automatisch aktualisieren" with Ctrl+R among them.
    EXPECT_GE(checked, 1);
}

}  // namespace
}  // namespace konnexa::testing
