/*
 * Shows the shell's shortcut rows in a modal list dialog laid out from 96-dpi design sizes scaled
 * to the dialog's dpi. Build creates a framed header with a label over a two-column report list,
 * fills one row per shortcut, selects the first row and focuses the list. Each row keeps its index
 * in the item data, so whenever the selection changes, lv1SelectItem maps it back to the row and
 * shows its long hint in the header. Escape and the close box both end the dialog with 1, and
 * ShowShortcutRows registers the list-view class before Run.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <vector>

#include "platform/windows/wide_text.h"
#include "texts/dialogs.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/dialogs/dialogs.h"

namespace konnexa::win32 {

namespace {

constexpr int kPanelId = 100;
constexpr int kLabelId = 101;
constexpr int kListId = 102;
// The designed sizes, in pixels at 96 dpi.
constexpr int kClientWidth = 415;
constexpr int kClientHeight = 344;
constexpr int kHeaderHeight = 42;
constexpr int kLabelMargin = 6;
constexpr int kKeysColumnWidth = 120;

// TfrmHotKey: the dialog that lists the commands' keyboard shortcuts.
class TfrmHotKey final : public ModalDialog {
public:
    explicit TfrmHotKey(std::span<const ShortcutRow> rows) : rows_(rows) {}

protected:
    void Build(HWND dialog) override;
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    // The close box ends the dialog with 1, the same result Escape gives.
    int CloseResult() const override { return 1; }

private:
    // lv1SelectItem: shows the chosen row's hint in the header.
    void lv1SelectItem();

    std::span<const ShortcutRow> rows_;
    DialogFont font_;
    // Panel3: the framed header above the shortcut rows.
    HWND Panel3 = nullptr;
    // acRichLabel1: the header's text, the hint of the row chosen.
    HWND acRichLabel1 = nullptr;
    // lv1: the list of the shortcuts, one row per command.
    HWND lv1 = nullptr;
};

void TfrmHotKey::Build(HWND dialog) {
    SetWindowTextW(dialog, WideFromUtf8(texts::ShortcutListTitle()).c_str());
    const int dpi = Dpi();
    font_.Load(dpi);
    const int width = Scaled(kClientWidth, dpi);
    const int height = Scaled(kClientHeight, dpi);
    const int header = Scaled(kHeaderHeight, dpi);
    const int margin = Scaled(kLabelMargin, dpi);

    // The header: a sunken white panel with the long hint of the selected row.
    Panel3 = CreateChild(dialog, L"STATIC", {}, WS_CLIPSIBLINGS, kPanelId, {0, 0, width, header},
                         WS_EX_STATICEDGE);
    // The label sits inside the panel's one-pixel edge plus the margin. At 96 dpi, where the
    // design lengths apply unscaled, that is the rectangle 7, 7, 408, 35.
    acRichLabel1 = CreateChild(dialog, L"STATIC", {}, SS_LEFT | SS_NOPREFIX, kLabelId,
                               {1 + margin, 1 + margin, width - 1 - margin, header - 1 - margin});

    // The list fills the rest of the client area, from the header's bottom to height.
    lv1 =
        CreateChild(dialog, WC_LISTVIEWW, {},
                    WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                    kListId, {0, header, width, height}, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(lv1, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // The list shows the system's tooltip colours for its background, its text background and its
    // text.
    ListView_SetBkColor(lv1, GetSysColor(COLOR_INFOBK));
    ListView_SetTextBkColor(lv1, GetSysColor(COLOR_INFOBK));
    ListView_SetTextColor(lv1, GetSysColor(COLOR_INFOTEXT));
    SetFontOfAll(dialog, font_.Handle());

    std::wstring keysTitle = WideFromUtf8(texts::kShortcutKeysColumn);
    std::wstring functionTitle = WideFromUtf8(texts::kShortcutFunctionColumn);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = keysTitle.data();
    // At 96 dpi the keys column is 120 pixels and the function column gets 415 - 120 = 295.
    column.cx = Scaled(kKeysColumnWidth, dpi);
    ListView_InsertColumn(lv1, 0, &column);
    column.pszText = functionTitle.data();
    column.cx = width - column.cx;
    ListView_InsertColumn(lv1, 1, &column);

    for (std::size_t i = 0; i < rows_.size(); ++i) {
        std::wstring keys = WideFromUtf8(rows_[i].keys);
        std::wstring function = WideFromUtf8(rows_[i].function);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = keys.data();
        // The row's index kept in lParam lets lv1SelectItem find the row's hint for a selected
        // item.
        item.lParam = static_cast<LPARAM>(i);
        const int index = ListView_InsertItem(lv1, &item);
        // The function text goes in the second column of the item just inserted.
        ListView_SetItemText(lv1, index, 1, function.data());
    }
    // The function column fills what the keys leave, beside a scroll bar if there is one.
    ListView_SetColumnWidth(lv1, 1, LVSCW_AUTOSIZE_USEHEADER);

    SizeAndCentre(width, height);
    if (!rows_.empty()) {
        // The first row is selected and focused so its hint shows at once. With no rows, nothing
        // is selected.
        ListView_SetItemState(lv1, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Called directly, so the header is filled (or cleared when nothing is selected) as the dialog
    // opens.
    lv1SelectItem();
    SetInitialFocus(lv1);
}

void TfrmHotKey::lv1SelectItem() {
    // With single selection, the first selected item is the only one, and -1 means none.
    const int selected = ListView_GetNextItem(lv1, -1, LVNI_SELECTED);
    std::string_view hint;
    if (selected >= 0) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = selected;
        // The stored index is checked against the rows before use, so an unreadable item or an
        // index out of range leaves the hint empty.
        if (ListView_GetItem(lv1, &item) != FALSE &&
            static_cast<std::size_t>(item.lParam) < rows_.size()) {
            hint = rows_[static_cast<std::size_t>(item.lParam)].longHint;
        }
    }
    // An empty hint clears the header.
    SetWindowTextW(acRichLabel1, WideFromUtf8(hint).c_str());
}

bool TfrmHotKey::Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            result = FALSE;
            return true;
        case WM_CTLCOLORSTATIC: {
            auto* context = reinterpret_cast<HDC>(wParam);
            // The panel and the label both draw black on white.
            SetBkColor(context, RGB(255, 255, 255));
            SetTextColor(context, RGB(0, 0, 0));
            result = reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
            return true;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Only item changes of the list whose selected bit flipped update the header. Other
            // state changes, such as focus, do not.
            if (header->idFrom == kListId && header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                if (((change->uOldState ^ change->uNewState) & LVIS_SELECTED) != 0) {
                    lv1SelectItem();
                }
            }
            // Notifications are left unhandled, so the default processing still runs.
            return false;
        }
        case WM_COMMAND:
            // Escape closes the list; the key does not reach the list.
            if (LOWORD(wParam) == IDCANCEL) {
                // Escape arrives as IDCANCEL, and every command is marked handled.
                End(1);
            }
            result = TRUE;
            return true;
        default:
            return false;
    }
}

}  // namespace

void ShowShortcutRows(HWND owner, std::span<const ShortcutRow> rows) {
    // Registers the list-view window class, which must exist before Build creates the list.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    TfrmHotKey dialog(rows);
    dialog.Run(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
}

}  // namespace konnexa::win32
