/*
 * Shows the usage page: an owner-data report list of programs at the top, and below it hint lines,
 * a legend and two stacked-bar charts for hours and days. Changed refreshes the list's row count,
 * sort mark and selection from the shell's UsagePage model, and lays the pane out again when the
 * number of hints changes. A selection in the list or a header click goes back to the shell
 * through Guarded calls. Selections that the view makes itself are hidden from RowChosen by
 * showing_.
 */
#include "win32/usage_page_view.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/windows/wide_text.h"
#include "shell/main_shell.h"
#include "shell/throughput_graph.h"
#include "shell/usage_page.h"
#include "texts/statistics_page.h"
#include "win32/control_ids.h"
#include "win32/gui_handles.h"
#include "win32/painted_pane.h"

namespace konnexa {
namespace {

constexpr wchar_t kUsagePaneClass[] = L"KonnexaUsagePage";
// The designed height of the two charts side by side, without the hint lines.
constexpr int kDesignedChartsHeight = 200;
constexpr int kUsageMargin = 6;

// Measures in the font currently selected into dc.
int TextWidth(HDC dc, std::string_view text) {
    const std::wstring wide = WideFromUtf8(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

// place is taken by value because DrawTextW may change the rectangle it gets.
void DrawText(HDC dc, std::string_view text, RECT place, UINT format) {
    std::wstring wide = WideFromUtf8(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &place,
              format | DT_SINGLELINE | DT_NOPREFIX);
}

// The brush is deleted when the call ends, so the fill leaves no GDI object behind.
void FillColour(HDC dc, const RECT& place, COLORREF colour) {
    const UniqueGdiObject brush(CreateSolidBrush(colour));
    FillRect(dc, &place, static_cast<HBRUSH>(brush.Get()));
}

}  // namespace

UsagePageView::UsagePageView(const PageHost& host, int controlId) : host_(host) {
    // WS_EX_CONTROLPARENT lets the dialog keys tab into the list inside the pane.
    window_ = CreatePaintedPane(host_.window, kUsagePaneClass, Proc, controlId, this,
                                WS_EX_CONTROLPARENT);
    // LVS_OWNERDATA: the list keeps no texts, only a row count, and asks for each cell through
    // LVN_GETDISPINFOW.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            0, 0, 0, 0, window_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdUsageList)),
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(host_.font), FALSE);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
    const std::vector<ReportColumn> columns = UsagePage::Columns();
    for (std::size_t index = 0; index < columns.size(); ++index) {
        std::wstring caption = WideFromUtf8(columns[index].caption);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = columns[index].alignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
        // A column that takes the rest starts at 200 scaled; FitColumns gives it its real width
        // once the list is sized.
        column.cx = host_.Scale(columns[index].TakesRest() ? 200 : columns[index].width);
        column.pszText = caption.data();
        column.iSubItem = static_cast<int>(index);
        SendMessageW(list_, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    }
    Changed();
}

// Measures the pane's font again on each call: its text height plus 2 scaled pixels.
int UsagePageView::LineHeight() const {
    HDC dc = GetDC(window_);
    TEXTMETRICW metrics{};
    {
        const Selected font(dc, host_.font);
        GetTextMetricsW(dc, &metrics);
    }
    ReleaseDC(window_, dc);
    return metrics.tmHeight + host_.Scale(2);
}

void UsagePageView::Layout(const RECT& page) {
    MoveWindow(window_, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
    PlaceInside();
}

void UsagePageView::PlaceInside() {
    RECT client{};
    GetClientRect(window_, &client);
    // Keeps at least a third of the page for the table by capping the charts at two thirds of it.
    // For example, a page 600 high caps them at 400, so a wanted 260 stays 260 and leaves the list
    // 340.
    const std::size_t hints = host_.shell.UsagePageModel().Hints().size();
    // The table keeps at least a third of the page; the charts and hints take the rest of
    // their designed room.
    const int wanted = host_.Scale(kDesignedChartsHeight) + static_cast<int>(hints) * LineHeight() +
                       host_.Scale(kUsageMargin);
    chartsHeight_ = std::clamp(wanted, 0, std::max<int>(0, client.bottom * 2 / 3));
    // Remembered so that Changed can tell when the number of hints changed and the layout is out
    // of date.
    laidOutHints_ = hints;
    // Only the list is a child window; the hints and charts are painted into the strip below it.
    MoveWindow(list_, 0, 0, client.right, std::max<int>(0, client.bottom - chartsHeight_), TRUE);
    FitColumns();
    InvalidateRect(window_, nullptr, FALSE);
}

void UsagePageView::FitColumns() {
    // The program's column takes what the figures leave, as far as there is room.
    const std::vector<ReportColumn> columns = UsagePage::Columns();
    RECT inside{};
    GetClientRect(list_, &inside);
    int others = 0;
    for (const ReportColumn& column : columns) {
        others += column.TakesRest() ? 0 : host_.Scale(column.width);
    }
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (columns[index].TakesRest()) {
            const int width = std::max<int>(host_.Scale(160), inside.right - others);
            SendMessageW(list_, LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0));
        }
    }
}

void UsagePageView::Changed() {
    const UsagePage& model = host_.shell.UsagePageModel();
    // The selection stands at the rows' old places until the chosen row is shown: what the
    // list tells of it meanwhile chooses nothing.
    showing_ = true;
    SendMessageW(list_, LVM_SETITEMCOUNT, model.Rows().size(),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    showing_ = false;
    InvalidateRect(list_, nullptr, FALSE);
    ShowSortMark();
    ShowChosenRow();
    // The layout is redone only when the hint count changes, because chartsHeight_ depends on it.
    if (model.Hints().size() != laidOutHints_) {
        PlaceInside();
    }
    InvalidateRect(window_, nullptr, FALSE);
}

void UsagePageView::ShowSortMark() {
    const UsagePage& model = host_.shell.UsagePageModel();
    HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    // Every header item is read first, so its alignment bits survive. Only its sort flags are
    // cleared, and the model's sort column gets the arrow for its direction.
    for (int column = 0; column < kUsageColumnCount; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == static_cast<int>(model.SortColumn())) {
            item.fmt |= model.SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
        }
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
    }
}

void UsagePageView::ShowChosenRow() {
    const UsagePage& model = host_.shell.UsagePageModel();
    // -1 when no program is chosen or the chosen one is not among the rows, which clears the
    // selection.
    int chosen = -1;
    if (model.ChosenProgram()) {
        const auto& rows = model.Rows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const UsagePageRow& row) {
            return row.program == *model.ChosenProgram();
        });
        if (found != rows.end()) {
            chosen = static_cast<int>(found - rows.begin());
        }
    }
    const int selected = static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // Nothing is done when the list already selects exactly this row, so no item-changed
    // notifications are caused.
    if (selected == chosen) {
        return;
    }
    showing_ = true;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = 0;
    // Item -1 applies the state to every row, so all selections are cleared before the chosen row
    // is selected and focused.
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
    if (chosen >= 0) {
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(chosen),
                     reinterpret_cast<LPARAM>(&state));
    }
    showing_ = false;
}

// The first selected row's program, or none when nothing valid is selected. The shell is told only
// when this differs from the model's choice, so a notification that repeats the current choice
// causes no call.
void UsagePageView::RowChosen() {
    if (showing_) {
        return;
    }
    const UsagePage& model = host_.shell.UsagePageModel();
    const auto selected =
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    std::optional<std::string> program;
    // The index is checked against the rows, since the list's count and the model can disagree for
    // a moment.
    if (selected >= 0 && static_cast<std::size_t>(selected) < model.Rows().size()) {
        program = model.Rows()[static_cast<std::size_t>(selected)].program;
    }
    if (program != model.ChosenProgram()) {
        host_.Guarded([this, &program] { host_.shell.UsageProgramChosen(std::move(program)); });
    }
}

LRESULT UsagePageView::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_) {
        return 0;
    }
    switch (header.code) {
        // The converted text is kept in cellText_ and copied into the list's own buffer. lstrcpynW
        // cuts it to cchTextMax characters including the terminator. Requests for other fields or
        // for cells out of range are left unanswered.
        case LVN_GETDISPINFOW: {
            auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
            const auto& rows = host_.shell.UsagePageModel().Rows();
            const auto row = static_cast<std::size_t>(info.item.iItem);
            const auto cell = static_cast<std::size_t>(info.item.iSubItem);
            if ((info.item.mask & LVIF_TEXT) != 0 && row < rows.size() &&
                cell < rows[row].cells.size() && info.item.cchTextMax > 0) {
                cellText_ = WideFromUtf8(rows[row].cells[cell]);
                lstrcpynW(info.item.pszText, cellText_.c_str(), info.item.cchTextMax);
            }
            return 0;
        }
        case LVN_COLUMNCLICK: {
            const auto& click = reinterpret_cast<const NMLISTVIEW&>(header);
            // Only indexes of real usage columns become a UsageColumn.
            if (click.iSubItem >= 0 && click.iSubItem < kUsageColumnCount) {
                host_.Guarded([this, column = static_cast<UsageColumn>(click.iSubItem)] {
                    host_.shell.UsageHeaderClicked(column);
                });
            }
            return 0;
        }
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // Only changes that flip the selected bit count. For example, an old state of
            // LVIS_SELECTED | LVIS_FOCUSED and a new one of LVIS_FOCUSED XOR to LVIS_SELECTED,
            // while a focus-only change XORs to no selected bit and is ignored.
            if ((change.uChanged & LVIF_STATE) != 0 &&
                ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
                RowChosen();
            }
            return 0;
        }
        default:
            return 0;
    }
}

void UsagePageView::PaintChart(HDC dc, const UsageChart& chart, const RECT& area, int titleRight,
                               int lineHeight) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The title stops at titleRight, so it ends with an ellipsis before it reaches the legend.
    DrawText(dc, chart.title,
             {area.left, area.top, std::min<int>(area.right, titleRight), area.top + lineHeight},
             DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
    // The axis column is as wide as the widest axis label plus one margin.
    int axisWidth = 0;
    for (const UsageAxisMark& mark : chart.axis) {
        axisWidth = std::max(axisWidth, TextWidth(dc, mark.text));
    }
    axisWidth += host_.Scale(kUsageMargin);
    // The plot leaves one and a half lines on top, for the title and the upper half of the top
    // axis label, and one line at the bottom for the bar labels.
    const RECT plot{area.left + axisWidth, area.top + lineHeight + lineHeight / 2,
                    area.right - host_.Scale(kUsageMargin), area.bottom - lineHeight};
    const int plotWidth = plot.right - plot.left;
    const int plotHeight = plot.bottom - plot.top;
    // When too small for a plot, only the title is drawn.
    if (plotWidth < 4 || plotHeight < 4) {
        return;
    }
    FillRect(dc, &plot, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &plot, GetSysColorBrush(COLOR_BTNSHADOW));
    // Maps a height of 0 to 1 onto the plot's inner pixels, from bottom − 1 upwards, with values
    // outside that range clamped. For example, with plotHeight 102, 0.5 gives bottom − 1 − 50.
    const auto yOf = [&](double height) {
        return plot.bottom - 1 -
               static_cast<int>(std::clamp(height, 0.0, 1.0) * (plotHeight - 2) + 0.5);
    };
    const UniqueGdiObject gridPen(CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW)));
    for (const UsageAxisMark& mark : chart.axis) {
        const int y = yOf(mark.height);
        {
            const Selected pen(dc, gridPen.Get());
            MoveToEx(dc, plot.left, y, nullptr);
            LineTo(dc, plot.right, y);
        }
        DrawText(dc, mark.text,
                 {area.left, y - lineHeight / 2, plot.left - host_.Scale(3), y + lineHeight / 2},
                 DT_RIGHT | DT_VCENTER);
    }
    if (chart.bars.empty()) {
        return;
    }
    // Each bar gets an equal slot, and each bar is 70% of its slot with at least 1 pixel. For
    // example, a width of 302 and 24 bars give a slot of 12.5 and bars 8 wide, set 2.25 into the
    // slot.
    const double slot = static_cast<double>(plotWidth - 2) / static_cast<double>(chart.bars.size());
    const int barWidth = std::max(1, static_cast<int>(slot * 0.7));
    // Labels stand under every bar where they fit, else under every second, fourth, ...
    int widestLabel = 0;
    for (const UsageBar& bar : chart.bars) {
        widestLabel = std::max(widestLabel, TextWidth(dc, bar.label));
    }
    std::size_t labelStep = 1;
    // The step doubles until a step's slots fit the widest label and a small gap, or it reaches
    // the bar count. For example, a slot of 10 and a label of 25 + 3 give steps 1, 2 and then 4.
    while (static_cast<double>(labelStep) * slot < widestLabel + host_.Scale(3) &&
           labelStep < chart.bars.size()) {
        labelStep *= 2;
    }
    const COLORREF sent = ColourOf(kSentLineColour);
    const COLORREF received = ColourOf(kReceivedLineColour);
    for (std::size_t index = 0; index < chart.bars.size(); ++index) {
        const UsageBar& bar = chart.bars[index];
        const int left =
            plot.left + 1 +
            static_cast<int>(slot * static_cast<double>(index) + (slot - barWidth) / 2);
        const int sentTop = yOf(bar.sentHeight);
        // Received is stacked on top of sent, so its top is at their summed height. An empty part
        // has no height and is not filled.
        const int receivedTop = yOf(bar.sentHeight + bar.receivedHeight);
        const int bottom = plot.bottom - 1;
        if (sentTop < bottom) {
            FillColour(dc, {left, sentTop, left + barWidth, bottom}, sent);
        }
        if (receivedTop < sentTop) {
            FillColour(dc, {left, receivedTop, left + barWidth, sentTop}, received);
        }
        if (index % labelStep == 0) {
            const int middle = left + barWidth / 2;
            // The label is centred under its bar in a box twice the widest label wide, from the
            // plot's bottom to the area's bottom.
            DrawText(dc, bar.label,
                     {middle - widestLabel, plot.bottom, middle + widestLabel, area.bottom},
                     DT_CENTER | DT_VCENTER);
        }
    }
}

void UsagePageView::Paint(HDC dc, const RECT& client) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    {
        const Selected font(dc, host_.font);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        const UsagePage& model = host_.shell.UsagePageModel();
        const int lineHeight = LineHeight();
        const int margin = host_.Scale(kUsageMargin);
        const std::vector<std::string> hints = model.Hints();
        // The hints right under the table, the charts under them.
        const int hintsTop = height - chartsHeight_ + margin / 2;
        const int top = hintsTop + static_cast<int>(hints.size()) * lineHeight + margin / 2;
        // The legend: which colour is sent, which received, at the right above the charts.
        int x = width - margin;
        for (const auto& [text, colour] : {std::pair{texts::kReceived, kReceivedLineColour},
                                           std::pair{texts::kSent, kSentLineColour}}) {
            const int textWidth = TextWidth(dc, text);
            x -= textWidth;
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            DrawText(dc, text, {x, top, x + textWidth, top + lineHeight}, DT_LEFT | DT_VCENTER);
            const int box = lineHeight / 2;
            x -= box + host_.Scale(4);
            FillColour(dc, {x, top + box / 2, x + box, top + box / 2 + box}, ColourOf(colour));
            x -= host_.Scale(kGraphLegendGap);
        }
        // The two charts side by side, the month's wider for its more days.
        const int chartsWidth = width - 2 * margin;
        // The width is shared in the ratio 24:31 of hours to days. For example, 550 gives the
        // hours chart 240 pixels, and the days chart the rest after a margin.
        const int hoursWidth = chartsWidth * 24 / (24 + 31);
        const int chartsBottom = height - margin / 2;
        // The titles end before the legend.
        const int titleRight = x;
        PaintChart(dc, model.HoursChart(), {margin, top, margin + hoursWidth, chartsBottom},
                   titleRight, lineHeight);
        PaintChart(dc, model.DaysChart(),
                   {margin + hoursWidth + margin, top, width - margin, chartsBottom}, titleRight,
                   lineHeight);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        for (std::size_t index = 0; index < hints.size(); ++index) {
            const int y = hintsTop + static_cast<int>(index) * lineHeight;
            DrawText(dc, hints[index], {margin, y, width - margin, y + lineHeight},
                     DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
        }
    }
}

LRESULT CALLBACK UsagePageView::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = PaneOwner<UsagePageView>(window);
    if (view != nullptr &&
        HandlePaintMessage(window, message, wParam,
                           [view](HDC dc, const RECT& client) { view->Paint(dc, client); })) {
        return message == WM_ERASEBKGND ? 1 : 0;
    }
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_SIZE:
            // list_ is still null while CreatePaintedPane makes the pane and before the
            // constructor makes the list, so PlaceInside waits for it.
            if (view != nullptr && view->list_ != nullptr) {
                view->PlaceInside();
            }
            return 0;
        case WM_NOTIFY:
            if (view != nullptr) {
                // The list's notifications reach the view through its parent pane; OnNotify
                // answers 0 to any it does not handle.
                return view->OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace konnexa
