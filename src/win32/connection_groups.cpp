// The connection page grouped by process in the native window: the list shows the shell's
// lines, a group's line as one text across the row on the shell's grey, and hands the keys and
// clicks on a line to the shell, which decides what opens, closes or is selected.
#include <windows.h>

#include <commctrl.h>

#include "monitor/connection_columns.h"
#include "monitor/report_list.h"
#include "shell/connection_view.h"
#include "win32/main_window.h"
#include "win32/report_list_view.h"

namespace konnexa {

namespace {

// How far from a group line's left edge a click opens or closes it: the marker and the room
// before and after it, of the 96-dpi design.
constexpr int kMarkerWidth = 22;

bool KeyHeld(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

std::vector<std::size_t> MainWindow::GroupedEntries() {
    ConnectionView& page = shell_->ConnectionPage();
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

void MainWindow::NoteGroupSelection(std::optional<std::size_t> item) {
    groupSelection_ = {};
    if (!item) {
        return;
    }
    const ReportListView& view = View(ShellList::Connections);
    const std::size_t entry = view.EntryOf(*item);
    if (ReportListView::IsGroupEntry(entry)) {
        groupSelection_ =
            shell_->ConnectionPage().Lines().IdentityOf(entry - ReportListView::kGroupEntry);
    } else if (const ReportList& list = shell_->List(ShellList::Connections);
               entry < list.Count()) {
        groupSelection_ = {&list.Row(entry), std::string(list.Text(entry, kProcessColumn))};
    }
}

void MainWindow::RegroupConnectionLines() {
    ReportListView& view = View(ShellList::Connections);
    if (!view.HasGroupLines()) {
        return;
    }
    view.Flush();
    NoteGroupSelection(view.SelectedItem());
    view.Rechoose();
}

ReportListView::GroupLines MainWindow::ConnectionGroupLines() {
    ReportListView::GroupLines lines;
    lines.text = [this](std::size_t line) { return shell_->ConnectionPage().Lines().Text(line); };
    const RgbColour grey = ConnectionView::GroupLineBackground();
    lines.background = RGB(grey.red, grey.green, grey.blue);
    lines.noteSelection = [this](std::optional<std::size_t> item) { NoteGroupSelection(item); };
    // The list's items are the lines, one for one.
    lines.findSelection = [this]() -> std::optional<std::size_t> {
        if (groupSelection_.row == nullptr && groupSelection_.process.empty()) {
            return std::nullopt;
        }
        return shell_->ConnectionPage().Lines().Find(groupSelection_);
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
        const std::optional<std::size_t> item = View(ShellList::Connections).SelectedItem();
        if (item) {
            ActOnConnectionLine(*item, action);
        }
        // Left and right never scroll the whole-row lines sideways.
        return true;
    };
    lines.click = [this](std::size_t item, int x, bool doubleClick) {
        ReportListView& view = View(ShellList::Connections);
        const bool group = ReportListView::IsGroupEntry(view.EntryOf(item));
        if (group && x < Scale(kMarkerWidth)) {
            view.SelectItem(item);
            ActOnConnectionLine(item, LineAction::MarkerClicked);
            return true;
        }
        if (doubleClick && group) {
            ActOnConnectionLine(item, LineAction::DoubleClicked);
            return true;
        }
        return false;
    };
    return lines;
}

void MainWindow::ActOnConnectionLine(std::size_t line, LineAction action) {
    Guarded([this, line, action] {
        const LineActionResult result = shell_->ConnectionLineAction(line, action);
        ReportListView& view = View(ShellList::Connections);
        if (result.linesChanged) {
            // The shell's lines are the new ones already; the list follows them.
            const GroupedLines& lines = shell_->ConnectionPage().Lines();
            groupSelection_ = lines.IdentityOf(result.select.value_or(line));
            view.Rechoose();
            ShowConnectionFacts();
            // The group's line shows its marker anew, also where the status bar shows it.
            SelectionChanged();
        } else if (result.select) {
            view.SelectItem(*result.select);
        }
    });
}

}  // namespace konnexa
