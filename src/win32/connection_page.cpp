// The connection page's view as the shell keeps it, drawn by the native window: the bar above
// the list with the filter field, the row count and the change line; the rows the filter
// names; the rows' colours; and the extra columns.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "monitor/report_list.h"
#include "platform/windows/wide_text.h"
#include "shell/connection_view.h"
#include "texts/connection_page.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/main_window.h"
#include "win32/report_list_view.h"

namespace konnexa {

namespace {

// The room between the bar's parts and around it.
constexpr int kBarGap = 4;
// The field's least width, of the 96-dpi design.
constexpr int kLeastFieldWidth = 160;

RgbColour RgbOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

}  // namespace

void MainWindow::CreateFilterBar() {
    HFONT font = Font();
    const auto child = [this, font](const wchar_t* windowClass, std::string_view text, DWORD style,
                                    int id, DWORD exStyle) {
        HWND control = CreateWindowExW(
            exStyle, windowClass, WideFromUtf8(text).c_str(), WS_CHILD | style, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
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
        filterEditHook_.emplace(filterEdit_, &MainWindow::FilterEditProc, this);
    }

    ReportListView& view = View(ShellList::Connections);
    view.SetCellColour([this](const ReportRow& row, int column) -> std::optional<COLORREF> {
        const std::optional<RgbColour> colour =
            shell_->ConnectionPage().CellBackground(row, column, RgbOf(GetSysColor(COLOR_WINDOW)));
        if (!colour) {
            return std::nullopt;
        }
        return RGB(colour->red, colour->green, colour->blue);
    });
}

int MainWindow::FilterBarHeight() const {
    return Scale(21 + 2 * kBarGap);
}

void MainWindow::LayoutFilterBar(const RECT& page, int top) {
    if (filterEdit_ == nullptr) {
        return;
    }
    const int gap = Scale(kBarGap);
    const int height = Scale(21);
    const int y = top + gap;
    HDC context = GetDC(filterCaption_);
    const HGDIOBJ previous = SelectObject(context, Font());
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
    const int fieldWidth = std::max(Scale(kLeastFieldWidth), width / 3);
    MoveWindow(filterEdit_, x, y, fieldWidth, height, TRUE);
    x += fieldWidth + 3 * gap;
    MoveWindow(filterFacts_, x, y, std::max<int>(0, page.right - x - gap), height, TRUE);
}

void MainWindow::ShowConnectionView() {
    ShowConnectionColumns();
    ShowConnectionFilter();
}

void MainWindow::ShowConnectionFilter() {
    const ConnectionView& page = shell_->ConnectionPage();
    if (filterEdit_ != nullptr) {
        const std::string text = page.FilterText();
        if (win32::WindowText(filterEdit_) != text) {
            // Comes back as a change of the field, which names the same text.
            SetWindowTextW(filterEdit_, WideFromUtf8(text).c_str());
        }
    }
    ReportListView& view = View(ShellList::Connections);
    if (page.Grouped()) {
        // The group lines' owner first: it notes the selection as the list shows it now.
        if (!view.HasGroupLines()) {
            view.SetGroupLines(ConnectionGroupLines());
        }
        view.SetShownRows([this] { return GroupedEntries(); });
    } else if (page.Filtering()) {
        view.SetGroupLines({});
        view.SetShownRows([this] { return shell_->ConnectionPage().ShownRows(); });
    } else {
        view.SetGroupLines({});
        // Every row, with no choosing at all: a refresh costs what changed.
        view.SetShownRows({});
    }
    ShowConnectionFacts();
}

void MainWindow::ShowConnectionColumns() {
    ReportListView& view = View(ShellList::Connections);
    const std::vector<ExtraColumnLayout> columns = shell_->ConnectionPage().ExtraColumns();
    if (columns.size() == view.ExtraColumnCount()) {
        return;
    }
    StoreExtraColumnWidths();
    std::vector<ReportListView::ExtraColumn> extras;
    for (std::size_t extra = 0; extra < columns.size(); ++extra) {
        const auto number = static_cast<int>(extra);
        extras.push_back({columns[extra].caption, columns[extra].width, columns[extra].alignRight,
                          [this, number](const ReportRow& row) {
                              return shell_->ConnectionPage().ExtraCellText(row, number);
                          }});
    }
    view.SetExtraColumns(std::move(extras));
    ShowSortMarks();
}

void MainWindow::ShowConnectionFacts() {
    if (filterFacts_ == nullptr) {
        return;
    }
    ReportListView& view = View(ShellList::Connections);
    view.Flush();  // the count the control shows is the list's as it is
    const ConnectionView& page = shell_->ConnectionPage();
    std::string facts = page.ShownRowsText(view.ShownCount(), view.List().Count());
    const std::string changes = page.ChangesText();
    if (!changes.empty()) {
        facts += "    " + changes;
    }
    if (win32::WindowText(filterFacts_) != facts) {
        SetWindowTextW(filterFacts_, WideFromUtf8(facts).c_str());
    }
}

void MainWindow::StoreExtraColumnWidths() {
    if (!views_[0]) {
        return;
    }
    const std::vector<int> widths = View(ShellList::Connections).ExtraColumnWidths();
    for (std::size_t extra = 0; extra < widths.size(); ++extra) {
        shell_->ConnectionPage().SetExtraColumnWidth(static_cast<int>(extra), widths[extra]);
    }
}

void MainWindow::FocusConnectionFilter() {
    if (filterEdit_ != nullptr && IsWindowVisible(filterEdit_) != FALSE) {
        SetFocus(filterEdit_);
        SendMessageW(filterEdit_, EM_SETSEL, 0, -1);
    }
}

LRESULT MainWindow::FilterEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                   WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<MainWindow*>(hook.Owner());
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Empties the filter: the shell names every row again and the field follows it.
        self->Guarded([self] { self->shell_->FilterEdited({}); });
        return 0;
    }
    if (message == WM_CHAR && wParam == VK_ESCAPE) {
        return 0;  // no character of its own
    }
    return hook.Next(edit, message, wParam, lParam);
}

}  // namespace konnexa
