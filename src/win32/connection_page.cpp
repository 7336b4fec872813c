#include "win32/connection_page.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "monitor/connection_columns.h"
#include "monitor/report_list.h"
#include "platform/windows/wide_text.h"
#include "shell/main_shell.h"
#include "texts/connection_page.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"

namespace konnexa {

namespace {

// The room between the bar's parts and around it.
constexpr int kBarGap = 4;
// The field's least width, of the 96-dpi design.
constexpr int kLeastFieldWidth = 160;

RgbColour RgbOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// How far from a group line's left edge a click opens or closes it: the marker and the room
// before and after it, of the 96-dpi design.
constexpr int kMarkerWidth = 22;

bool KeyHeld(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

ConnectionPage::ConnectionPage(const PageHost& host, ReportListView& view)
    : host_(host), view_(view) {
    CreateFilterBar();
}

void ConnectionPage::CreateFilterBar() {
    HFONT font = host_.font;
    const auto child = [this, font](const wchar_t* windowClass, std::string_view text, DWORD style,
                                    int id, DWORD exStyle) {
        HWND control = CreateWindowExW(exStyle, windowClass, WideFromUtf8(text).c_str(),
                                       WS_CHILD | style, 0, 0, 0, 0, host_.window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
        if (control != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        return control;
    };
    filterCaption_ =
        child(WC_STATICW, texts::kFilterFieldCaption, SS_LEFT | SS_CENTERIMAGE, IdFilterCaption, 0);
    filterEdit_ = child(WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, IdFilterEdit, WS_EX_CLIENTEDGE);
    filterFacts_ = child(WC_STATICW, "", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS,
                         IdFilterFacts, 0);
    if (filterEdit_ != nullptr) {
        // Shown while the field is empty.
        const std::wstring placeholder = WideFromUtf8(texts::kFilterPlaceholder);
        SendMessageW(filterEdit_, EM_SETCUEBANNER, TRUE,
                     reinterpret_cast<LPARAM>(placeholder.c_str()));
        filterEditHook_.emplace(filterEdit_, &ConnectionPage::FilterEditProc, this);
    }

    view_.SetCellColour([this](const ReportRow& row, int column) -> std::optional<COLORREF> {
        const std::optional<RgbColour> colour = host_.shell.ConnectionPage().CellBackground(
            row, column, RgbOf(GetSysColor(COLOR_WINDOW)));
        if (!colour) {
            return std::nullopt;
        }
        return RGB(colour->red, colour->green, colour->blue);
    });
}

int ConnectionPage::FilterBarHeight() const {
    return host_.Scale(21 + 2 * kBarGap);
}

void ConnectionPage::Layout(const RECT& page, int top) {
    LayoutFilterBar(page, top);
    view_.Place({page.left, top + FilterBarHeight(), page.right, page.bottom});
}

void ConnectionPage::LayoutFilterBar(const RECT& page, int top) {
    if (filterEdit_ == nullptr) {
        return;
    }
    const int gap = host_.Scale(kBarGap);
    const int height = host_.Scale(21);
    const int y = top + gap;
    HDC context = GetDC(filterCaption_);
    const HGDIOBJ previous = SelectObject(context, host_.font);
    SIZE caption{};
    // The caption as it shows, without the mark of its access key.
    std::wstring text = WideFromUtf8(texts::kFilterFieldCaption);
    std::erase(text, L'&');
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &caption);
    SelectObject(context, previous);
    ReleaseDC(filterCaption_, context);

    int x = page.left + gap;
    MoveWindow(filterCaption_, x, y, caption.cx + gap, height, TRUE);
    x += caption.cx + 2 * gap;
    const int width = static_cast<int>(page.right) - x - gap;
    // The field takes a third of the bar, the count and the change line the rest.
    const int fieldWidth = std::max(host_.Scale(kLeastFieldWidth), width / 3);
    MoveWindow(filterEdit_, x, y, fieldWidth, height, TRUE);
    x += fieldWidth + 3 * gap;
    MoveWindow(filterFacts_, x, y, std::max<int>(0, page.right - x - gap), height, TRUE);
}

void ConnectionPage::ShowView() {
    ShowColumns();
    ShowFilter();
}

void ConnectionPage::ShowFilter() {
    const ConnectionView& page = host_.shell.ConnectionPage();
    if (filterEdit_ != nullptr) {
        const std::string text = page.FilterText();
        if (win32::WindowText(filterEdit_) != text) {
            // Comes back as a change of the field, which names the same text.
            SetWindowTextW(filterEdit_, WideFromUtf8(text).c_str());
        }
    }
    if (page.Grouped()) {
        // The group lines' owner first: it notes the selection as the list shows it now.
        if (!view_.HasGroupLines()) {
            view_.SetGroupLines(NewGroupLines());
        }
        view_.SetShownRows([this] { return GroupedEntries(); });
    } else if (page.Filtering()) {
        view_.SetGroupLines({});
        view_.SetShownRows([this] { return host_.shell.ConnectionPage().ShownRows(); });
    } else {
        view_.SetGroupLines({});
        // Every row, with no choosing at all: a refresh costs what changed.
        view_.SetShownRows({});
    }
    ShowFacts();
}

void ConnectionPage::ShowColumns() {
    const std::vector<ExtraColumnLayout> columns = host_.shell.ConnectionPage().ExtraColumns();
    if (columns.size() == view_.ExtraColumnCount()) {
        return;
    }
    StoreExtraColumnWidths();
    std::vector<ReportListView::ExtraColumn> extras;
    for (std::size_t extra = 0; extra < columns.size(); ++extra) {
        const auto number = static_cast<int>(extra);
        extras.push_back({columns[extra].caption, columns[extra].width, columns[extra].alignRight,
                          [this, number](const ReportRow& row) {
                              return host_.shell.ConnectionPage().ExtraCellText(row, number);
                          }});
    }
    view_.SetExtraColumns(std::move(extras));
    ShowSortMarks();
}

void ConnectionPage::ShowFacts() {
    if (filterFacts_ == nullptr) {
        return;
    }
    view_.Flush();  // the count the control shows is the list's as it is
    const ConnectionView& page = host_.shell.ConnectionPage();
    std::string facts = page.ShownRowsText(view_.ShownCount(), view_.List().Count());
    const std::string changes = page.ChangesText();
    if (!changes.empty()) {
        facts += "    " + changes;
    }
    if (win32::WindowText(filterFacts_) != facts) {
        SetWindowTextW(filterFacts_, WideFromUtf8(facts).c_str());
    }
}

void ConnectionPage::StoreExtraColumnWidths() {
    const std::vector<int> widths = view_.ExtraColumnWidths();
    for (std::size_t extra = 0; extra < widths.size(); ++extra) {
        host_.shell.ConnectionPage().SetExtraColumnWidth(static_cast<int>(extra), widths[extra]);
    }
}

void ConnectionPage::ShowSortMarks() {
    const SortMarks marks = host_.shell.ConnectionPage().Marks();
    for (int column = 0; column < static_cast<int>(marks.headerImages.size()); ++column) {
        view_.SetHeaderImage(column, marks.headerImages[static_cast<std::size_t>(column)]);
    }
    view_.MarkSortedColumn(marks.shadedColumn);
}

void ConnectionPage::ListRefreshed() {
    // A group's traffic sums change with every refresh, its rows or not.
    if (host_.shell.ConnectionPage().Grouped() && host_.shell.ConnectionPage().TrafficShown()) {
        Regroup();
    }
    ShowFacts();
    // The extra columns' figures changed with the refresh.
    if (view_.ExtraColumnCount() > 0) {
        view_.RedrawShown();
    }
}

void ConnectionPage::RedrawFadedRows() {
    // Only the rows whose marks faded: a step of the fade costs nothing for the others.
    const ConnectionView& page = host_.shell.ConnectionPage();
    view_.RedrawShown([&page](const ReportRow& row) { return page.MarkChangedSinceDrawn(row); });
}

bool ConnectionPage::OnCommand(int id, int code) {
    if (id != IdFilterEdit) {
        return false;
    }
    if (code == EN_CHANGE) {
        const std::string text = win32::WindowText(filterEdit_);
        host_.Guarded([this, &text] { host_.shell.FilterEdited(text); });
    } else if (code == EN_SETFOCUS) {
        host_.Guarded([this] {
            host_.shell.FilterFieldEntered();
            host_.shell.HintShown(FilterFieldHint());
        });
    } else if (code == EN_KILLFOCUS) {
        host_.Guarded([this] { host_.shell.FilterFieldLeft(); });
    }
    return true;
}

bool ConnectionPage::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != view_.Handle()) {
        return false;
    }
    switch (header.code) {
        case LVN_COLUMNCLICK: {
            const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
            host_.Guarded([this, column] { host_.shell.HeaderClicked(column); });
            return true;
        }
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            if ((change.uChanged & LVIF_STATE) != 0 &&
                ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
                SelectionChanged();
            }
            return true;
        }
        case LVN_ODSTATECHANGED:
            SelectionChanged();
            return true;
        default:
            return false;
    }
}

void ConnectionPage::SelectionChanged() {
    if (host_.shell.Destroyed()) {
        return;
    }
    if (const std::optional<std::size_t> item = view_.SelectedItem()) {
        const std::size_t entry = view_.EntryOf(*item);
        if (ReportListView::IsGroupEntry(entry)) {
            host_.Guarded([this, entry] {
                host_.shell.GroupLineSelected(entry - ReportListView::kGroupEntry);
            });
            return;
        }
    }
    const auto row = view_.SelectedRow();
    host_.Guarded([this, row] { host_.shell.SelectionChanged(row); });
}

void ConnectionPage::FocusFilter() {
    if (filterEdit_ != nullptr && IsWindowVisible(filterEdit_) != FALSE) {
        SetFocus(filterEdit_);
        SendMessageW(filterEdit_, EM_SETSEL, 0, -1);
    }
}

LRESULT ConnectionPage::FilterEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                       WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<ConnectionPage*>(hook.Owner());
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Empties the filter: the shell names every row again and the field follows it.
        self->host_.Guarded([self] { self->host_.shell.FilterEdited({}); });
        return 0;
    }
    if (message == WM_CHAR && wParam == VK_ESCAPE) {
        return 0;  // no character of its own
    }
    return hook.Next(edit, message, wParam, lParam);
}

// The page grouped by process: the list shows the shell's lines, a group's line as one text
// across the row on the shell's grey, and hands the keys and clicks on a line to the shell,
// which decides what opens, closes or is selected.
std::vector<std::size_t> ConnectionPage::GroupedEntries() {
    ConnectionView& page = host_.shell.ConnectionPage();
    page.BuildLines();
    const GroupedLines& lines = page.Lines();
    std::vector<std::size_t> entries;
    entries.reserve(lines.Count());
    for (std::size_t line = 0; line < lines.Count(); ++line) {
        const PageLine& each = lines.Line(line);
        entries.push_back(each.IsGroup() ? ReportListView::kGroupEntry + line : each.row);
    }
    return entries;
}

void ConnectionPage::NoteGroupSelection(std::optional<std::size_t> item) {
    groupSelection_ = {};
    if (!item) {
        return;
    }
    const std::size_t entry = view_.EntryOf(*item);
    if (ReportListView::IsGroupEntry(entry)) {
        groupSelection_ =
            host_.shell.ConnectionPage().Lines().IdentityOf(entry - ReportListView::kGroupEntry);
    } else if (const ReportList& list = host_.shell.List(ShellList::Connections);
               entry < list.Count()) {
        groupSelection_ = {&list.Row(entry), std::string(list.Text(entry, kProcessColumn))};
    }
}

void ConnectionPage::Regroup() {
    if (!view_.HasGroupLines()) {
        return;
    }
    view_.Flush();
    NoteGroupSelection(view_.SelectedItem());
    view_.Rechoose();
}

ReportListView::GroupLines ConnectionPage::NewGroupLines() {
    ReportListView::GroupLines lines;
    lines.text = [this](std::size_t line) {
        return host_.shell.ConnectionPage().Lines().Text(line);
    };
    const RgbColour grey = ConnectionView::GroupLineBackground();
    lines.background = RGB(grey.red, grey.green, grey.blue);
    lines.noteSelection = [this](std::optional<std::size_t> item) { NoteGroupSelection(item); };
    // The list's items are the lines, one for one.
    lines.findSelection = [this]() -> std::optional<std::size_t> {
        if (groupSelection_.row == nullptr && groupSelection_.process.empty()) {
            return std::nullopt;
        }
        return host_.shell.ConnectionPage().Lines().Find(groupSelection_);
    };
    lines.key = [this](UINT key) {
        if (KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU)) {
            return false;
        }
        LineAction action = LineAction::Enter;
        switch (key) {
            case VK_RETURN:
                action = LineAction::Enter;
                break;
            case VK_RIGHT:
                action = LineAction::Right;
                break;
            case VK_LEFT:
                action = LineAction::Left;
                break;
            case VK_ADD:
            case VK_OEM_PLUS:
                action = LineAction::Plus;
                break;
            case VK_SUBTRACT:
            case VK_OEM_MINUS:
                action = LineAction::Minus;
                break;
            default:
                return false;
        }
        const std::optional<std::size_t> item = view_.SelectedItem();
        if (item) {
            ActOnLine(*item, action);
        }
        // Left and right never scroll the whole-row lines sideways.
        return true;
    };
    lines.click = [this](std::size_t item, int x, bool doubleClick) {
        const bool group = ReportListView::IsGroupEntry(view_.EntryOf(item));
        if (group && x < host_.Scale(kMarkerWidth)) {
            view_.SelectItem(item);
            ActOnLine(item, LineAction::MarkerClicked);
            return true;
        }
        if (doubleClick && group) {
            ActOnLine(item, LineAction::DoubleClicked);
            return true;
        }
        return false;
    };
    return lines;
}

void ConnectionPage::ActOnLine(std::size_t line, LineAction action) {
    host_.Guarded([this, line, action] {
        const LineActionResult result = host_.shell.ConnectionLineAction(line, action);
        if (result.linesChanged) {
            // The shell's lines are the new ones already; the list follows them.
            const GroupedLines& lines = host_.shell.ConnectionPage().Lines();
            groupSelection_ = lines.IdentityOf(result.select.value_or(line));
            view_.Rechoose();
            ShowFacts();
            // The group's line shows its marker anew, also where the status bar shows it.
            SelectionChanged();
        } else if (result.select) {
            view_.SelectItem(*result.select);
        }
    });
}

}  // namespace konnexa
